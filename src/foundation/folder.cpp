#include "foundation/folder.h"

#include "foundation/file.h"
#include "foundation/guard.h"
#include "foundation/log.h"

#include <windows.h>

#include <array>
#include <set>

constexpr wchar_t SEPARATORS[] = L"\\/";

/// The volume and the file number, which are the same by whichever path a folder is reached.
using folderid_t = std::array<DWORD, 3>;

struct folderwalk_t {
    const foldervisitor_t *visit;
    std::set<folderid_t> seen;
};

bool folderentry_isfolder(const folderentry_t *entry)
{
    return entry->attributes & FILE_ATTRIBUTE_DIRECTORY;
}

bool folder_exists(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/// The length of the leading "C:" or "\\server\share", which nobody can create.
static size_t path_rootlength(const std::wstring &path)
{
    if (path.size() >= 2 && path[1] == L':')
        return 2;
    if (path.size() < 2 || path.find_first_not_of(SEPARATORS) != 2)
        return 0;
    const size_t server_end = path.find_first_of(SEPARATORS, 2);
    return server_end == std::wstring::npos
               ? path.size()
               : std::min(path.find_first_of(SEPARATORS, server_end + 1), path.size());
}

void mkdir_r(const std::wstring &path)
{
    if (!canwrite(path)) {
        log_err("ERROR in mkdir_r(): Write-protected,'%ws'\n", path.c_str());
        return;
    }
    size_t end = path_rootlength(path);
    while ((end = path.find_first_not_of(SEPARATORS, end)) != std::wstring::npos) {
        end = path.find_first_of(SEPARATORS, end);
        const std::wstring folder = path.substr(0, end);
        if (!CreateDirectoryW(folder.c_str(), nullptr) && !folder_exists(folder))
            log_err("ERROR in mkdir_r(): failed _wmkdir(%ws)\n", folder.c_str());
    }
}

std::vector<folderentry_t> folder_list(const std::wstring &folder)
{
    std::vector<folderentry_t> entries;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path_join(folder, L"*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    const scopeguard_t close_search([&] { FindClose(search); });
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back({std::wstring(name), found.dwFileAttributes});
    } while (FindNextFileW(search, &found));
    return entries;
}

/// Notes the folder as seen; false when it was already.
static bool folder_remember(folderwalk_t *walk, const std::wstring &folder)
{
    HANDLE handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return true;
    const scopeguard_t close_handle([&] { CloseHandle(handle); });
    BY_HANDLE_FILE_INFORMATION info;
    return !GetFileInformationByHandle(handle, &info) ||
           walk->seen.insert({info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow}).second;
}

static void folder_descend(folderwalk_t *walk, const std::wstring &folder, bool behind_link)
{
    // Only a link can lead back. Some network drives give all folders the same number, so nothing is
    // skipped for its number alone.
    if (!folder_remember(walk, folder) && behind_link)
        return;
    for (const folderentry_t &entry : folder_list(folder)) {
        const bool link = entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT;
        // Not path_join: what follows the root of the driverpacks names their index files, and has to stay as
        // it was for those on disk, also after a root that ends in a backslash.
        if (folderentry_isfolder(&entry))
            folder_descend(walk, folder + L'\\' + entry.name, behind_link || link);
        else
            (*walk->visit)(folder, entry.name);
    }
}

void folder_walk(const std::wstring &root, const foldervisitor_t &visit)
{
    folderwalk_t walk = {&visit, {}};
    folder_descend(&walk, root, false);
}
