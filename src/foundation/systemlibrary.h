// Libraries of the system folder, for kfw.exe, its 64-bit helper and the archiver inside it alike. Windows
// looks for a library that is not one of its KnownDLLs in the program's folder first, so one that somebody
// left beside the program, in a Downloads folder say, would run with the program's administrator rights.
// Needs nothing but windows.h, since the helper is built without the C++ headers.
//
// kfw.exe's delay-load hooks are in systemlibrary.cpp: a library that cannot be loaded from the system
// folder, or that lacks a function, is logged through print_error, and the process ends with the error code.
#pragma once

#include <windows.h>

#include <delayimp.h>
#include <string.h>

/// Loads the library of that name from the system folder by its full path; the libraries that it imports
/// are looked for there first too. Null when it cannot be loaded, with the reason as the last error.
inline HMODULE systemlibrary_load(const char *name)
{
    wchar_t path[MAX_PATH];
    const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
    const size_t length = strlen(name);
    if (folder == 0)
        return nullptr;
    if (folder + 1 + length >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    path[folder] = L'\\';
    // Names of Windows's libraries are ASCII.
    for (size_t at = 0; at <= length; at++)
        path[folder + 1 + at] = static_cast<unsigned char>(name[at]);
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

/// What a program does when a library that it delay-loads, or a function of one, is missing. It must not
/// return: the call that needed the library has nothing to give back.
using delayload_failure_t = void (*)(const char *name, DWORD error);

/// A program's hook for both `__pfnDliNotifyHook2` and `__pfnDliFailureHook2`, so that every library that
/// it delay-loads comes from the system folder.
template <delayload_failure_t fail>
FARPROC WINAPI systemlibrary_delayhook(unsigned note, DelayLoadInfo *info)
{
    if (note == dliNotePreLoadLibrary) {
        if (HMODULE library = systemlibrary_load(info->szDll))
            return reinterpret_cast<FARPROC>(library);
        // Given no library, the CRT would look for it itself, beside the program first.
        fail(info->szDll, GetLastError());
    } else if (note == dliFailLoadLib || note == dliFailGetProc) {
        const bool byname = note == dliFailGetProc && info->dlp.fImportByName;
        fail(byname ? info->dlp.szProcName : info->szDll, info->dwLastError);
    }
    return nullptr;
}
