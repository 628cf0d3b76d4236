// How far the extraction of the row being processed has come, and whether it may go on.
#pragma once

#include <windows.h>

#include <cstdint>

/// Starts the count anew.
void extract_settotal(uint64_t total);

/// S_OK to go on, or E_ABORT when the row is no longer wanted.
HRESULT extract_setcompleted(uint64_t completed);
