#include "support/drive.h"

#include "foundation/guard.h"

#include <doctest/doctest.h>
#include <winioctl.h>

#include <algorithm>
#include <bit>
#include <filesystem>

constexpr DWORD IOCTL_DEFINE_DRIVE = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

/// What Wine's own drive settings send to the mount manager.
struct driverequest_t {
    ULONG size;
    ULONG type;
    ULONG filesystem;
    DWORD serial;
    ULONGLONG host_device;
    WCHAR letter;
    USHORT path_offset;
    USHORT device_offset;
    USHORT label_offset;
    char path[4096];
};

std::string drive_hostpath(const std::wstring &path)
{
    const FARPROC address = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    REQUIRE(static_cast<bool>(address));
    char *name = std::bit_cast<char *(__cdecl *)(const wchar_t *)>(address)(path.c_str());
    REQUIRE(static_cast<bool>(name));
    const scopeguard_t release([&] { HeapFree(GetProcessHeap(), 0, name); });
    return name;
}

static bool define_drive(wchar_t letter, UINT type, const std::string &path)
{
    driverequest_t request = {};
    request.type = type;
    request.letter = letter;
    request.path_offset = path.empty() ? 0 : offsetof(driverequest_t, path);
    path.copy(request.path, sizeof request.path - 1);

    const HANDLE manager =
        CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    const scopeguard_t close([&] { CloseHandle(manager); });
    DWORD returned = 0;
    return DeviceIoControl(manager, IOCTL_DEFINE_DRIVE, &request, sizeof request, nullptr, 0, &returned,
                           nullptr);
}

testdrive_t::testdrive_t(wchar_t drive_letter, UINT type, const std::wstring &folder)
    : letter(drive_letter), previous_folder(std::filesystem::current_path())
{
    const std::wstring root = letter + std::wstring(L":\\");
    define_drive(letter, DRIVE_NO_ROOT_DIR, "");
    REQUIRE(define_drive(letter, type, drive_hostpath(folder)));
    REQUIRE(GetDriveTypeW(root.c_str()) == type);
    REQUIRE(SetCurrentDirectoryW(root.c_str()));
}

testdrive_t::~testdrive_t()
{
    SetCurrentDirectoryW(previous_folder.c_str());
    define_drive(letter, DRIVE_NO_ROOT_DIR, "");
}

std::wstring drive_hostspelling(const std::wstring &path)
{
    const std::string host = drive_hostpath(path);
    std::wstring spelling(host.size(), L'\0');
    spelling.resize(
        MultiByteToWideChar(CP_UTF8, 0, host.data(), host.size(), spelling.data(), spelling.size()));
    std::ranges::replace(spelling, L'/', L'\\');
    return L"Z:" + spelling;
}
