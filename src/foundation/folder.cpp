#include "foundation/folder.h"

#include "foundation/file.h"
#include "foundation/guard.h"
#include "foundation/log.h"

#include <windows.h>

#include <algorithm>
#include <set>

constexpr wchar_t SEPARATORS[] = L"\\/";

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

/// Windows 2000 and XP lack it.
using finalpathgetter_t = DWORD(WINAPI *)(HANDLE, LPWSTR, DWORD, DWORD);

static finalpathgetter_t finalpath_getter()
{
    static const auto getter = reinterpret_cast<finalpathgetter_t>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
    return getter;
}

/// With `resolved`, also the path that Windows resolves the handle to, or nothing where it cannot tell.
static bool folder_open(const std::wstring &path, folderid_t *id, std::wstring *resolved)
{
    HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const scopeguard_t close_handle([&] { CloseHandle(handle); });
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return false;
    *id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    if (const finalpathgetter_t getter = resolved ? finalpath_getter() : nullptr) {
        std::wstring full(getter(handle, nullptr, 0, 0), L'\0');
        const DWORD length = getter(handle, full.data(), full.size(), 0);
        if (length > 0 && length < full.size())
            *resolved = full.substr(0, length);
    }
    return true;
}

bool folder_identify(const std::wstring &path, folderid_t *id)
{
    return folder_open(path, id, nullptr);
}

/// The length of the root of a full path, with its backslash: "C:\", "\\server\share\", and so on after a
/// verbatim path's "\\?\" or "\\?\UNC\".
static size_t path_rootsize(const std::wstring &path)
{
    return std::min(path_rootlength(path) + 1, path.size());
}

/// Adds the ids of the path's levels, from the path itself to its root, and returns the resolved path of
/// the deepest one that exists.
static std::wstring lineage_add(std::wstring path, std::vector<folderid_t> *lineage)
{
    const size_t root = path_rootsize(path);
    while (path.size() > root && wcschr(SEPARATORS, path.back()))
        path.pop_back();
    std::wstring resolved;
    for (std::wstring level = path; !level.empty();) {
        folderid_t id;
        if (folder_open(level, &id, resolved.empty() ? &resolved : nullptr) &&
            std::ranges::find(*lineage, id) == lineage->end())
            lineage->push_back(id);
        if (level.size() <= root)
            break;
        level = path_parent(level);
        if (level.size() < root)
            level = path.substr(0, root);
    }
    return resolved;
}

std::vector<folderid_t> folder_lineage(const std::wstring &path)
{
    std::vector<folderid_t> lineage;
    const std::wstring resolved = lineage_add(path_absolute(path), &lineage);
    if (!resolved.empty())
        lineage_add(resolved, &lineage);
    return lineage;
}

bool folder_contains(const std::wstring &outer, const std::wstring &inner)
{
    folderid_t id;
    return folder_identify(outer, &id) && std::ranges::count(folder_lineage(inner), id) > 0;
}

/// Notes the folder as seen; false when it was already.
static bool folder_remember(folderwalk_t *walk, const std::wstring &folder)
{
    folderid_t id;
    return !folder_identify(folder, &id) || walk->seen.insert(id).second;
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
