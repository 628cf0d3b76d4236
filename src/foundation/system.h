// Windows errors, the environment, and starting other programs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

/// Logs a failed call with the system's text for its error code, and counts it in `error_count`.
void print_error(uint32_t code, const wchar_t *context);

// These log a failure with the names of the calling function and of what it was releasing.
void closehandle_log(HANDLE handle, const wchar_t *function, const wchar_t *variable);
void unregisterclass_log(const wchar_t *name, HINSTANCE instance, const wchar_t *function,
                         const wchar_t *label);

/// Empty when the variable is not set.
[[nodiscard]] std::wstring system_getenv(const wchar_t *name);

/// The text with its %variables% expanded; unchanged when the result would pass TEXT_MAX.
[[nodiscard]] std::wstring system_expand(const std::wstring &text);

/// The full path of the running program.
[[nodiscard]] std::wstring system_modulepath();

/// The full path of a file in the system folder. The process is elevated and its current folder may be
/// anybody's, so system programs are never left to the search path (libraries: foundation/systemlibrary.h).
[[nodiscard]] std::wstring system_path(const wchar_t *name);

/// Has the shell start `program`; with the program "open", has it open `parameters` instead.
/// With `wait` the result is the program's exit code, or a system error code above 1 when it did not start.
/// Without it the result is 0.
uint32_t run_command(const std::wstring &program, const std::wstring &parameters, int show, bool wait);
