// Drives of any kind, made through Wine's mount manager.
#pragma once

#include <windows.h>

#include <string>

/// While it lives, a folder is the root of a drive, and that root is the current folder. Drives belong to the
/// whole prefix, so each test file takes a letter of its own. A DRIVE_CDROM claims to be write-protected.
struct testdrive_t {
    testdrive_t(wchar_t drive_letter, UINT type, const std::wstring &folder);
    ~testdrive_t();
    testdrive_t(const testdrive_t &) = delete;
    testdrive_t &operator=(const testdrive_t &) = delete;

    wchar_t letter;
    std::wstring previous_folder;
};

/// The path of a file or folder on the host, in UTF-8.
[[nodiscard]] std::string drive_hostpath(const std::wstring &path);

/// The same file or folder as Wine's drive Z:, which is the host's root, names it.
[[nodiscard]] std::wstring drive_hostspelling(const std::wstring &path);

/// While it lives, nobody can add, rename or remove an entry of the folder, administrators included: the host
/// marks it immutable where the tests run as its root, and takes the write permission away otherwise.
struct testimmutable_t {
    explicit testimmutable_t(const std::wstring &folder);
    ~testimmutable_t();
    testimmutable_t(const testimmutable_t &) = delete;
    testimmutable_t &operator=(const testimmutable_t &) = delete;

    std::wstring folder;
    std::string host;
};
