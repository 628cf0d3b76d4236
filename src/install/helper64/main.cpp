// install64.exe <hardware ID> <INF path>: makes the call that 64-bit Windows refuses to a 32-bit process.

#include "foundation/systemlibrary.h"
#include "install/helper64/result.h"

#include <windows.h>

#include <newdev.h>
#include <shellapi.h>

#include <stdio.h>

constexpr DWORD MESSAGE_MAX = 4000;

/// False leaves the reason in the last error.
static BOOL helper_install(BOOL *restart)
{
    int count = 0;
    wchar_t **words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count != 3) {
        printf("argc=%d\n", count);
        SetLastError(ERROR_BAD_ARGUMENTS);
        return FALSE;
    }
    wprintf(L"Install64.exe '%ls' '%ls'\n", words[1], words[2]);
    SetLastError(ERROR_SUCCESS);
    return UpdateDriverForPlugAndPlayDevicesW(nullptr, words[1], words[2], INSTALLFLAG_FORCE, restart);
}

static void helper_printerror(const char *name, DWORD error)
{
    wchar_t message[MESSAGE_MAX] = L"";
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, message,
                   MESSAGE_MAX, nullptr);
    wprintf(L"ERROR with %hs:[%ld]'%ls'\n", name, error, message);
}

/// Without newdev.dll there is no call to make, so the reason is the result.
static void helper_fail(const char *name, DWORD error)
{
    helper_printerror(name, error);
    fflush(stdout);
    ExitProcess(result_fromerror(error));
}

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = systemlibrary_delayhook<helper_fail>;
PfnDliHook __pfnDliFailureHook2 = systemlibrary_delayhook<helper_fail>;
}

int main()
{
    systemlibrary_restrictsearch();
    wprintf(L"Start\n");
    wprintf(L"Command: '%ls'\n", GetCommandLineW());

    BOOL restart = FALSE;
    const BOOL installed = helper_install(&restart);
    const DWORD error = GetLastError();
    wprintf(L"Finished %d,%d,%ld(%lX)\n", installed, restart, error, error);
    if (!installed)
        helper_printerror("", error);

    const DWORD result = installed ? RESULT_INSTALLED : result_fromerror(error);
    return static_cast<int>(restart ? result | RESULT_RESTART : result);
}
