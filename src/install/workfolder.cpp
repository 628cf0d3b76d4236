#include "install/workfolder.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/system.h"
#include "foundation/text.h"

#include <windows.h>

#include <algorithm>
#include <ranges>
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

std::wstring folder_canonical(const std::wstring &path)
{
    const std::wstring full = folder_fullpath(path);
    wchar_t expanded[TEXT_MAX + 1];
    const DWORD length = GetLongPathNameW(full.c_str(), expanded, TEXT_MAX + 1);
    return text_upper(length > 0 && length <= TEXT_MAX ? folder_fullpath(expanded) : full);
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
    if (other.empty())
        return;
    const std::wstring ours = folder_canonical(folder->root);
    const std::wstring theirs = folder_canonical(other);
    if (ours.starts_with(theirs) || theirs.starts_with(ours))
        folder->spared.insert(theirs);
}

static bool workfolder_mayreplace(const workfolder_t *folder, const std::wstring &relative)
{
    const auto holds_it = [&](const std::wstring &spared) {
        return (folder_canonical(folder->root) + text_upper(relative)).starts_with(spared);
    };
    return folder->keep && std::ranges::none_of(folder->spared, holds_it);
}

static bool workfolder_displace(workfolder_t *folder, const std::wstring &relative)
{
    const std::wstring root = path_verbatim(folder->root);
    std::wstring aside = relative + ASIDE_ENDING;
    while (file_exists(root + aside))
        aside += ASIDE_ENDING;
    if (!MoveFileW((root + relative).c_str(), (root + aside).c_str()))
        return false;
    folder->added_keys.insert(text_upper(relative));
    folder->displaced.push_back({relative, aside});
    return true;
}

bool workfolder_claim(workfolder_t *folder, const std::wstring &relative)
{
    // Our own folder, where its link could not be removed.
    if (folder->disposable && path_islink(path_parent(folder->root)))
        return false;
    // Even below a folder that the run has created, what it adds is noted: one of the program's own folders
    // may come to lie there, and then the folder does not go whole.
    for (size_t end = 0; end != std::wstring::npos;) {
        end = relative.find(L'\\', end + 1);
        const std::wstring level = relative.substr(0, end);
        std::wstring key = text_upper(level);
        if (folder->added_keys.contains(key))
            return true;
        if (path_ismissing(folder->root + level)) {
            folder->added_keys.insert(std::move(key));
            folder->added.push_back(level);
            return true;
        }
        if (path_islink(folder->root + level))
            return false;
    }
    return folder_exists(path_verbatim(folder->root + relative)) || workfolder_mayreplace(folder, relative) ||
           workfolder_displace(folder, relative);
}

static void tree_remove(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    const bool is_folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (is_folder) {
            for (const folderentry_t &entry : folder_list(path))
                tree_remove(path_join(path, entry.name));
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
            folder->added_keys.erase(text_upper(file.relative));
            restored.push_back(file.relative);
        } else {
            log_err("ERROR in workfolder_restore(): failed to put back '%ws'\n",
                    (folder->root + file.aside).c_str());
            folder->displaced.insert(folder->displaced.begin(), file);
        }
    }
    return restored;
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

/// Whether the folder goes with all that lies in it, and not only with what the run added.
static bool workfolder_goeswhole(const workfolder_t *folder)
{
    // The program's own folders may fill during the run, even in a folder that the run has created.
    const std::wstring root = folder_canonical(folder->root);
    const auto lies_inside = [&](const std::wstring &used) {
        return folder_canonical(used).starts_with(root);
    };
    if (std::ranges::any_of(folders_inuse(), lies_inside))
        return false;
    // Below a folder that the run has created, everything else is its own.
    if (!folder->missing.empty())
        return true;
    // What earlier runs left in TEMP goes too; but a file of our name is somebody's, and so is a folder that
    // holds drivers.
    return folder->disposable && folder_exists(path_verbatim(folder->root)) && folder->spared.empty();
}

void workfolder_clean(workfolder_t *folder)
{
    workfolder_restore(folder);
    if (folder->keep)
        return;
    for (const std::wstring &relative : folder->added)
        tree_remove(path_verbatim(folder->root + relative));
    if (workfolder_goeswhole(folder))
        tree_remove(path_verbatim(path_parent(folder->root)));
    // The folders above it go only if nobody else has come to use them.
    for (const std::wstring &level : folder->missing)
        RemoveDirectoryW(path_verbatim(level).c_str());
}
