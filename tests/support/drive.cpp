/*
 * Gives tests real drives and unchangeable folders by going through Wine to the host. testdrive_t
 * asks the mount manager to map a letter to a host folder, and testimmutable_t has the host's
 * shell change the folder's flags and permissions. Both need the host's name for a path, which
 * drive_hostpath provides, and both undo their change in the destructor.
 */
#include "support/drive.h"

#include "foundation/file.h"
#include "foundation/guard.h"
#include "support/workspace.h"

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
    // Only Wine's kernel32 exports this function, so on Windows itself the test stops at the next
    // line.
    const FARPROC address = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    REQUIRE(static_cast<bool>(address));
    char *name = std::bit_cast<char *(__cdecl *)(const wchar_t *)>(address)(path.c_str());
    REQUIRE(static_cast<bool>(name));
    // The name is a block from the process heap that the caller must free. The guard does so after
    // the returned string has copied it.
    const scopeguard_t release([&] { HeapFree(GetProcessHeap(), 0, name); });
    return name;
}

// An empty path with DRIVE_NO_ROOT_DIR removes the drive.
static bool define_drive(wchar_t letter, UINT type, const std::string &path)
{
    driverequest_t request = {};
    request.type = type;
    request.letter = letter;
    // Offsets count bytes from the start of the request, so a path is at 32; 0 says that there is
    // none.
    request.path_offset = path.empty() ? 0 : offsetof(driverequest_t, path);
    // The request starts zeroed and the copy stops one short of the array, so the path keeps its
    // closing NUL.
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
    // Clears a drive that an earlier run may have left on this letter. The result is ignored, as
    // there may be nothing to remove.
    define_drive(letter, DRIVE_NO_ROOT_DIR, "");
    REQUIRE(define_drive(letter, type, drive_hostpath(folder)));
    REQUIRE(GetDriveTypeW(root.c_str()) == type);
    REQUIRE(SetCurrentDirectoryW(root.c_str()));
}

testdrive_t::~testdrive_t()
{
    // The current folder leaves the drive before the drive goes.
    SetCurrentDirectoryW(previous_folder.c_str());
    define_drive(letter, DRIVE_NO_ROOT_DIR, "");
}

// A host path /tmp/a becomes Z:\tmp\a.
std::wstring drive_hostspelling(const std::wstring &path)
{
    const std::string host = drive_hostpath(path);
    // UTF-16 never needs more units than UTF-8 has bytes, so this is room enough, and the resize
    // trims the rest.
    std::wstring spelling(host.size(), L'\0');
    spelling.resize(
        MultiByteToWideChar(CP_UTF8, 0, host.data(), host.size(), spelling.data(), spelling.size()));
    std::ranges::replace(spelling, L'/', L'\\');
    return L"Z:" + spelling;
}

/// Whether an entry can be added to the folder.
static bool folder_takesentries(const std::wstring &folder)
{
    // Tries it out by making a folder and removing it again, which covers both the immutable flag
    // and the permissions.
    const std::wstring probe = path_join(folder, L"immutable.probe");
    if (!CreateDirectoryW(probe.c_str(), nullptr))
        return false;
    RemoveDirectoryW(probe.c_str());
    return true;
}

/// Starts the host's shell with the command, which Wine runs as a host program, and waits until the folder
/// takes entries as `takes` says: Wine gives no handle that tells when such a program has ended.
static bool host_change(const std::string &command, const std::wstring &folder, bool takes)
{
    std::wstring line(command.size(), L'\0');
    line.resize(MultiByteToWideChar(CP_UTF8, 0, command.data(), command.size(), line.data(), line.size()));
    // The command stands in double quotes, so it must not contain any itself.
    line = L"sh -c \"" + line + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return wait_until([&] { return folder_takesentries(folder) == takes; }, 10'000);
}

testimmutable_t::testimmutable_t(const std::wstring &path) : folder(path), host(drive_hostpath(path))
{
    // The path goes into the shell command unquoted, where a space would split it and the other
    // characters would be interpreted.
    REQUIRE(host.find_first_of(" \"'$`\\") == std::string::npos);
    // The root of the host may write anywhere, but for the immutable flag; anyone else is kept out by the
    // folder's own permissions.
    REQUIRE_MESSAGE(
        host_change("chattr +i " + host + " 2>/dev/null; chmod a-w " + host + " 2>/dev/null", folder, false),
        "the host did not make ", host, " unchangeable");
}

testimmutable_t::~testimmutable_t()
{
    // A CHECK, since a REQUIRE that throws out of a destructor would end the program. The flag is
    // cleared first because an immutable folder refuses chmod.
    CHECK_MESSAGE(
        host_change("chattr -i " + host + " 2>/dev/null; chmod u+w " + host + " 2>/dev/null", folder, true),
        "the host left ", host, " unchangeable");
}
