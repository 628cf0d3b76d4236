// The result of installing a driver as one number, which is also the exit code of the 64-bit helper.
#pragma once

#include <windows.h>

/// The one result that means success. Any other is a system error code.
constexpr DWORD RESULT_INSTALLED = 1;

/// Set in an exit code when Windows has to be restarted. Many error codes have this bit of their own.
constexpr DWORD RESULT_RESTART = 0x80000000;

/// The result for a failure: its error code, unless somebody could take that for success.
constexpr DWORD result_fromerror(DWORD error)
{
    return (error & ~RESULT_RESTART) > RESULT_INSTALLED ? error : ERROR_GEN_FAILURE;
}
