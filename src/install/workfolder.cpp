#include "install/workfolder.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/system.h"
#include "foundation/text.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <ranges>
#include <set>
#include <utility>

constexpr wchar_t DEFAULT_NAME[] = L"QVR";

/// Only a run that was killed leaves a file with this ending.
constexpr wchar_t ASIDE_ENDING[] = L".kfwold";

/// The form of a full path that Windows takes as it stands, also beyond MAX_PATH: the archiver writes those.
static std::wstring path_verbatim(const std::wstring &full)
{
    if (full.starts_with(LR"(\\?\)") || full.starts_with(LR"(\\.\)"))
        return full;
    return full.starts_with(LR"(\\)") ? LR"(\\?\UNC)" + full.substr(1) : LR"(\\?\)" + full;
}

/// True only when Windows says so. What merely cannot be looked at may well be somebody's.
static bool path_ismissing(const std::wstring &full)
{
    if (GetFileAttributesW(path_verbatim(full).c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
}

static bool path_islink(const std::wstring &full)
{
    const DWORD attributes = GetFileAttributesW(path_verbatim(full).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

static std::wstring folder_fullpath(const std::wstring &path)
{
    return path_absolute(path.ends_with(L'\\') ? path : path + L'\\');
}

workfolder_t workfolder_at(const std::wstring &path)
{
    workfolder_t folder = {};
    folder.path = path;
    folder.root = folder_fullpath(path);
    // The root of a drive or share is never counted, even while it is away: nobody creates one.
    std::wstring level = path_parent(folder.root);
    for (; path_absolute(level + L"\\..\\") != level + L'\\'; level = path_parent(level)) {
        if (level.empty() || !path_ismissing(level))
            break;
        folder.missing.push_back(level);
    }
    return folder;
}

workfolder_t workfolder_default()
{
    const std::wstring temp = system_getenv(L"TEMP");
    if (!temp.empty()) {
        // A link in the place of our own folder is a leftover like any other, and goes without what it leads
        // to. Whoever may write to TEMP could otherwise steer what we write.
        const std::wstring path = path_absolute(path_join(temp, DEFAULT_NAME));
        if (path_islink(path))
            RemoveDirectoryW(path_verbatim(path).c_str());
        workfolder_t folder = workfolder_at(path);
        folder.disposable = true;
        return folder;
    }
    // Windows falls back on the user's profile, where a folder of that name need not be ours.
    wchar_t fallback[MAX_PATH + 1] = L"";
    GetTempPathW(MAX_PATH + 1, fallback);
    return workfolder_at(std::wstring(fallback) + DEFAULT_NAME);
}

void workfolder_spare(workfolder_t *folder, const std::wstring &other)
{
    if (!other.empty() && (folder_contains(other, folder->root) || folder_contains(folder->root, other)))
        folder->spared.push_back(other);
}

/// Whether a file that the run finds in its way may be written over, and not only moved aside.
static bool workfolder_mayreplace(const workfolder_t *folder, const std::wstring &relative)
{
    if (!folder->keep)
        return false;
    const std::vector<folderid_t> lineage = folder_lineage(path_parent(folder->root + relative));
    const auto holds_it = [&](const std::wstring &spared) {
        folderid_t id;
        return folder_identify(spared, &id) && std::ranges::count(lineage, id) > 0;
    };
    return std::ranges::none_of(folder->spared, holds_it);
}

static bool workfolder_displace(workfolder_t *folder, const std::wstring &relative)
{
    const std::wstring root = path_verbatim(folder->root);
    std::wstring aside = relative + ASIDE_ENDING;
    while (file_exists(root + aside))
        aside += ASIDE_ENDING;
    if (!MoveFileW((root + relative).c_str(), (root + aside).c_str()))
        return false;
    folder->written.emplace(text_upper(relative), relative);
    folder->displaced.push_back({relative, aside});
    return true;
}

bool workfolder_claim(workfolder_t *folder, const std::wstring &relative)
{
    // Our own folder, where its link could not be removed.
    if (folder->disposable && path_islink(path_parent(folder->root)))
        return false;
    // Each level that the run creates is noted, so that it can go alone where what holds it has to stay.
    for (size_t end = 0; end != std::wstring::npos;) {
        end = relative.find(L'\\', end + 1);
        const std::wstring level = relative.substr(0, end);
        std::wstring key = text_upper(level);
        if (folder->written.contains(key))
            continue;
        if (path_ismissing(folder->root + level)) {
            folder->written.emplace(std::move(key), level);
            continue;
        }
        if (path_islink(folder->root + level))
            return false;
    }
    return folder->written.contains(text_upper(relative)) ||
           folder_exists(path_verbatim(folder->root + relative)) || workfolder_mayreplace(folder, relative) ||
           workfolder_displace(folder, relative);
}

/// The folders that the program is run from and works in.
static std::vector<std::wstring> folders_inuse()
{
    return {path_parent(system_modulepath()),
            path_absolute(L"."),
            index_dir,
            output_dir,
            log_dir_expanded,
            data_dir};
}

/// The folders that must outlast the run, as they are on disk, whatever path names them.
struct keptfolders_t {
    std::set<folderid_t> kept;
    std::set<folderid_t> holding; ///< Those and every folder above them.
};

static keptfolders_t workfolder_kept(const workfolder_t *folder)
{
    std::vector<std::wstring> kept = folders_inuse();
    kept.insert(kept.end(), folder->spared.begin(), folder->spared.end());
    keptfolders_t ids;
    for (const std::wstring &path : kept) {
        folderid_t id;
        if (folder_identify(path, &id))
            ids.kept.insert(id);
        std::ranges::copy(folder_lineage(path), std::inserter(ids.holding, ids.holding.end()));
    }
    return ids;
}

static bool folder_iskept(const std::wstring &path, const std::set<folderid_t> &ids)
{
    folderid_t id;
    return folder_exists(path) && folder_identify(path, &id) && ids.contains(id);
}

/// Removes the file, or the folder with all that lies in it but the folders in `kept`.
static void tree_remove(const std::wstring &path, const keptfolders_t *kept = nullptr)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    const bool is_folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    folderid_t id;
    if (is_folder && kept && folder_identify(path, &id) && kept->kept.contains(id))
        return;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (is_folder) {
            for (const folderentry_t &entry : folder_list(path))
                tree_remove(path_join(path, entry.name), kept);
        }
    }
    if (is_folder)
        RemoveDirectoryW(path.c_str());
    else
        DeleteFileW(path.c_str());
}

std::vector<std::wstring> workfolder_restore(workfolder_t *folder)
{
    const std::wstring root = path_verbatim(folder->root);
    const std::vector<displaced_t> displaced = std::exchange(folder->displaced, {});
    std::vector<std::wstring> restored;
    for (const displaced_t &file : std::views::reverse(displaced)) {
        tree_remove(root + file.relative);
        if (MoveFileW((root + file.aside).c_str(), (root + file.relative).c_str())) {
            folder->written.erase(text_upper(file.relative));
            restored.push_back(file.relative);
        } else {
            log_err("ERROR in workfolder_restore(): failed to put back '%ws'\n",
                    (folder->root + file.aside).c_str());
            folder->displaced.insert(folder->displaced.begin(), file);
        }
    }
    return restored;
}

void workfolder_clean(workfolder_t *folder)
{
    workfolder_restore(folder);
    if (folder->keep)
        return;
    const std::wstring root = path_verbatim(folder->root);
    // Where a kept folder's lineage missed a way into one that the run created, as through a link on Windows
    // that cannot resolve one, the kept folder is still never entered.
    const keptfolders_t kept = workfolder_kept(folder);
    if (!folder->missing.empty() && !folder_iskept(root, kept.holding)) {
        tree_remove(path_parent(root), &kept);
    } else {
        // The deepest first. A folder that the run created goes whole, unless something in it has to stay.
        for (const std::wstring &relative : folder->written | std::views::reverse | std::views::values) {
            const std::wstring path = root + relative;
            if (folder_iskept(path, kept.holding))
                RemoveDirectoryW(path.c_str());
            else
                tree_remove(path, &kept);
        }
    }
    // Emptied, TEMP's folder is a leftover like those that the run created.
    if (folder->disposable)
        RemoveDirectoryW(root.c_str());
    // The folders above it go only if nobody else has come to use them.
    for (const std::wstring &level : folder->missing)
        RemoveDirectoryW(path_verbatim(level).c_str());
}
