#include "foundation/system.h"

#include "foundation/file.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/text.h"

#include <shellapi.h>

constexpr DWORD TEXT_ROOM = TEXT_MAX + 1;

void print_error(uint32_t code, const wchar_t *context)
{
    wchar_t message[TEXT_ROOM];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), message, TEXT_ROOM, nullptr);
    log_err("ERROR with %ws:[%d]'%ws'\n", context, code, length ? message : L"");
    error_count++;
}

void closehandle_log(HANDLE handle, const wchar_t *function, const wchar_t *variable)
{
    if (!CloseHandle(handle))
        log_err("ERROR in %ws(): failed CloseHandle(%ws)\n", function, variable);
}

void unregisterclass_log(const wchar_t *name, HINSTANCE instance, const wchar_t *function,
                         const wchar_t *label)
{
    if (!UnregisterClassW(name, instance))
        log_err("ERROR in %ws(): failed UnregisterClass(%ws)\n", function, label);
}

/// The text of a call that returns its length, or the room it would have needed.
static std::wstring text_iffits(const wchar_t *text, DWORD length)
{
    return {text, length < TEXT_ROOM ? length : 0};
}

std::wstring system_getenv(const wchar_t *name)
{
    wchar_t value[TEXT_ROOM];
    return text_iffits(value, GetEnvironmentVariableW(name, value, TEXT_ROOM));
}

std::wstring system_expand(const std::wstring &text)
{
    wchar_t expanded[TEXT_ROOM];
    const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), expanded, TEXT_ROOM);
    return needed > 0 && needed <= TEXT_ROOM ? expanded : text;
}

std::wstring system_modulepath()
{
    wchar_t path[TEXT_ROOM];
    return text_iffits(path, GetModuleFileNameW(nullptr, path, TEXT_ROOM));
}

std::wstring system_path(const wchar_t *name)
{
    wchar_t folder[TEXT_ROOM];
    return path_join(text_iffits(folder, GetSystemDirectoryW(folder, TEXT_ROOM)), name);
}

/// Exit codes of 0 and 1 both mean success to some caller, so a failure must be neither.
static uint32_t start_failure()
{
    const DWORD error = GetLastError();
    return error > 1 ? error : ERROR_GEN_FAILURE;
}

uint32_t run_command(const std::wstring &program, const std::wstring &parameters, int show, bool wait)
{
    if (program == L"open") {
        log_con("Open '%ws'\n", parameters.c_str());
        ShellExecuteW(nullptr, L"open", parameters.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return 0;
    }

    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // Nobody may be there to close an error box, and the process may end right after this call.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_FLAG_DDEWAIT;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = show;
    if (!ShellExecuteExW(&info) || !info.hProcess)
        return wait ? start_failure() : 0;
    const scopeguard_t close_process([&] { closehandle_log(info.hProcess, L"run_command", L"hProcess"); });
    if (!wait)
        return 0;

    DWORD code = 0;
    if (WaitForSingleObject(info.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(info.hProcess, &code))
        return start_failure();
    return code;
}
