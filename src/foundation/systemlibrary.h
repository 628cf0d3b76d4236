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

/// The full path of the library of that name in the system folder. False when it does not fit.
inline bool systemlibrary_path(const char *name, wchar_t (&path)[MAX_PATH])
{
    const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
    const size_t length = strlen(name);
    if (folder == 0)
        return false;
    if (folder + 1 + length >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    path[folder] = L'\\';
    // Names of Windows's libraries are ASCII.
    for (size_t at = 0; at <= length; at++)
        path[folder + 1 + at] = static_cast<unsigned char>(name[at]);
    return true;
}

/// Loads the library of that name from the system folder by its full path; the libraries that it imports
/// are looked for there first too. Null when it cannot be loaded, with the reason as the last error.
inline HMODULE systemlibrary_load(const char *name)
{
    wchar_t path[MAX_PATH];
    return systemlibrary_path(name, path) ? LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                                          : nullptr;
}

/// Which library a load of `name` that failed for want of a library lacked: the deepest of those that it
/// imports, directly or not, that the system folder cannot give either, or else `name` itself. Names of API
/// sets, which Windows resolves by itself, are passed over. The text stays valid until the next call.
inline const char *systemlibrary_lacking(const char *name, int depth = 0)
{
    constexpr int DEPTH_MAX = 4;
    static char lacking[MAX_PATH];
    const auto copy = [](char(&to)[MAX_PATH], const char *from) {
        size_t at = 0;
        for (; at + 1 < MAX_PATH && from[at]; at++)
            to[at] = from[at];
        to[at] = '\0';
    };
    copy(lacking, name);
    wchar_t path[MAX_PATH];
    // Mapped without its imports, it can only be read, which is all that is needed here.
    HMODULE image = depth < DEPTH_MAX && systemlibrary_path(name, path)
                        ? LoadLibraryExW(path, nullptr, DONT_RESOLVE_DLL_REFERENCES)
                        : nullptr;
    if (!image)
        return lacking;
    const auto *base = reinterpret_cast<const BYTE *>(image);
    const auto *headers = reinterpret_cast<const IMAGE_NT_HEADERS *>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER *>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const auto *entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
    for (; imports.VirtualAddress != 0 && entry->Name != 0; entry++) {
        const char *imported = reinterpret_cast<const char *>(base + entry->Name);
        if (_strnicmp(imported, "api-ms-", 7) == 0 || _strnicmp(imported, "ext-ms-", 7) == 0)
            continue;
        if (HMODULE library = systemlibrary_load(imported)) {
            FreeLibrary(library);
            continue;
        }
        char found[MAX_PATH];
        copy(found, imported);
        FreeLibrary(image);
        return systemlibrary_lacking(found, depth + 1);
    }
    FreeLibrary(image);
    return lacking;
}

/// Has Windows look for the libraries that its own load by name at run time in the system folder alone, and
/// not beside the program or in the current folder, as far as the version of Windows can be told so. For the
/// start of a program, before anything else is loaded.
inline void systemlibrary_restrictsearch()
{
    // LOAD_LIBRARY_SEARCH_SYSTEM32, which Windows knows from 8 on, and 7 and Vista with KB2533623.
    constexpr DWORD SEARCH_SYSTEM32 = 0x800;
    using setdefault_t = BOOL(WINAPI *)(DWORD);
    using setfolder_t = BOOL(WINAPI *)(LPCWSTR);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto set_default = reinterpret_cast<setdefault_t>(
        reinterpret_cast<void *>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (set_default && set_default(SEARCH_SYSTEM32))
        return;
    // From Windows XP SP1 on: at least the current folder is no longer searched.
    if (const auto set_folder = reinterpret_cast<setfolder_t>(
            reinterpret_cast<void *>(GetProcAddress(kernel, "SetDllDirectoryW"))))
        set_folder(L"");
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
        const DWORD error = GetLastError();
        fail(error == ERROR_MOD_NOT_FOUND ? systemlibrary_lacking(info->szDll) : info->szDll, error);
    } else if (note == dliFailLoadLib || note == dliFailGetProc) {
        const bool byname = note == dliFailGetProc && info->dlp.fImportByName;
        fail(byname ? info->dlp.szProcName : info->szDll, info->dwLastError);
    }
    return nullptr;
}
