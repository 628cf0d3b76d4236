// Stands in for newdev.dll, because Wine's never fails, never asks for a restart and never refuses a 32-bit
// process. It is steered through files in the current folder; tests use support/fakenewdev.h for that.
// It notes where it was loaded from, so it can also be put beside a program under the name of a library
// that has to come from the system folder.

#include <windows.h>

#include <newdev.h>
#include <srrestoreptapi.h>

#include <stdio.h>

constexpr int BITS = sizeof(void *) * 8;

struct filename_t {
    filename_t(int call, const char *kind) { wsprintfW(text, L"newdev\\%d-%d.%hs", BITS, call, kind); }
    bool exists() const { return GetFileAttributesW(text) != INVALID_FILE_ATTRIBUTES; }

    wchar_t text[MAX_PATH];
};

BOOL WINAPI UpdateDriverForPlugAndPlayDevicesW(HWND owner, LPCWSTR hwid, LPCWSTR inf, DWORD flags,
                                               PBOOL restart)
{
    int call = 0;
    while (filename_t(call, "call").exists())
        call++;
    // Windows fails where another program holds the INF. The copy is then empty.
    const BOOL copied = CopyFileW(inf, filename_t(call, "inf").text, FALSE);
    const DWORD unreadable = GetLastError();
    const bool readable =
        copied || (unreadable != ERROR_SHARING_VIOLATION && unreadable != ERROR_LOCK_VIOLATION);
    if (!readable)
        CloseHandle(
            CreateFileW(filename_t(call, "inf").text, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (FILE *record = _wfopen(filename_t(call, "call").text, L"wb")) {
        fprintf(record, "%ls|%ls", hwid, inf);
        fclose(record);
    }
    while (filename_t(call, "hold").exists())
        Sleep(10);

    if (!readable) {
        SetLastError(unreadable);
        return FALSE;
    }
    BOOL installed = !owner && flags == INSTALLFLAG_FORCE;
    DWORD error = ERROR_INVALID_PARAMETER;
    BOOL asks_restart = FALSE;
    if (FILE *answer = _wfopen(filename_t(call, "answer").text, L"rb")) {
        fscanf(answer, "%d %lx %d", &installed, &error, &asks_restart);
        fclose(answer);
    }
    // Windows does not promise to write the flag when it fails.
    if (installed || asks_restart)
        *restart = asks_restart;
    SetLastError(error);
    return installed;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, void * /*reserved*/)
{
    wchar_t path[MAX_PATH];
    if (reason == DLL_PROCESS_ATTACH && GetModuleFileNameW(self, path, MAX_PATH)) {
        wchar_t name[MAX_PATH];
        wsprintfW(name, L"newdev\\%d-loaded", BITS);
        if (FILE *record = _wfopen(name, L"ab")) {
            fprintf(record, "%ls\n", path);
            fclose(record);
        }
    }
    return TRUE;
}

/// Only notes that it was called.
BOOL WINAPI SRSetRestorePointW(RESTOREPOINTINFOW * /*request*/, STATEMGRSTATUS *status)
{
    if (FILE *record = _wfopen(L"newdev\\restorepoint", L"wb"))
        fclose(record);
    status->nStatus = ERROR_SUCCESS;
    return TRUE;
}
