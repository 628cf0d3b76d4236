#include "install/workfolder.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/system.h"
#include "foundation/text.h"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <set>
#include <utility>

constexpr wchar_t DEFAULT_NAME[] = L"QVR";

/// What waits to be put back has this ending; a run that was killed may leave it.
constexpr wchar_t ASIDE_ENDING[] = L".kfwold";

/// Every run of the program on this computer sees the same one, in whichever session or for whichever user
/// it runs. Windows without Terminal Services takes the name as it stands.
constexpr wchar_t LOCK_NAME[] = L"Global\\Korvane Driver Installer extraction";
constexpr DWORD LOCK_POLL_MS = 200;

constexpr wchar_t JOURNAL_BYTEORDER = 0xFEFF;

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

/// The last part of a path below the root.
static std::wstring_view path_leaf(std::wstring_view relative)
{
    return relative.substr(relative.rfind(L'\\') + 1);
}

/// What a path names on disk: whether it is there, and its own name, which is not the one asked for where
/// the path gives a short name.
struct ondisk_t {
    bool found;
    bool unknown; ///< It cannot be told, which is no proof that nothing is there.
    std::wstring name;
    DWORD attributes;
};

static ondisk_t path_find(const std::wstring &full)
{
    // A wildcard would find whatever matches it.
    if (full.find_first_of(L"*?", full.starts_with(LR"(\\?\)") ? 4 : 0) != std::wstring::npos)
        return {.found = false, .unknown = true, .name = {}, .attributes = 0};
    // Most paths that the run asks about do not exist yet, which this tells quicker.
    if (path_ismissing(full))
        return {.found = false, .unknown = false, .name = {}, .attributes = 0};
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(path_verbatim(full).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool missing =
            error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES;
        return {.found = false, .unknown = !missing, .name = {}, .attributes = 0};
    }
    FindClose(search);
    return {.found = true, .unknown = false, .name = data.cFileName, .attributes = data.dwFileAttributes};
}

/// Whether a level of the path below the root, the last one included, is a link, or cannot be looked at.
/// Whatever is removed or moved is reached through none: someone who may write to the folder could otherwise
/// steer a clean-up into any other.
static bool path_crosseslink(const std::wstring &root, const std::wstring &relative)
{
    if (relative.empty())
        return false;
    for (size_t end = relative.find(L'\\');; end = relative.find(L'\\', end + 1)) {
        const DWORD attributes = GetFileAttributesW(path_verbatim(root + relative.substr(0, end)).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return true;
        if (end == std::wstring::npos)
            return false;
    }
}

/// Whether the path names an entry of exactly that name, and not another one whose short name it is, on a
/// way that leads through no link.
static bool path_isexactly(const std::wstring &root, const std::wstring &relative)
{
    const ondisk_t entry = path_find(root + relative);
    return entry.found && text_equal_nocase(entry.name, path_leaf(relative)) &&
           !path_crosseslink(root, path_parent(relative));
}

static std::wstring folder_fullpath(const std::wstring &path)
{
    return path_absolute(path.ends_with(L'\\') ? path : path + L'\\');
}

/// The folder itself and those above it that do not exist, the deepest first. The root of a drive or share
/// is never counted, even while it is away: nobody creates one.
static std::vector<std::wstring> folder_findmissing(const std::wstring &root)
{
    std::vector<std::wstring> missing;
    std::wstring level = path_parent(root);
    for (; path_absolute(level + L"\\..\\") != level + L'\\'; level = path_parent(level)) {
        if (level.empty() || !path_ismissing(level))
            break;
        missing.push_back(level);
    }
    return missing;
}

/// The folder itself, and `count` - 1 above it.
static std::vector<std::wstring> folder_levels(const std::wstring &root, int count)
{
    std::vector<std::wstring> levels;
    for (std::wstring level = path_parent(root); count-- > 0 && !level.empty(); level = path_parent(level))
        levels.push_back(level);
    return levels;
}

workfolder_t workfolder_at(const std::wstring &path)
{
    workfolder_t folder = {};
    folder.path = path;
    folder.root = folder_fullpath(path);
    folder.missing = folder_findmissing(folder.root);
    return folder;
}

workfolder_t workfolder_default()
{
    const std::wstring temp = system_getenv(L"TEMP");
    if (!temp.empty()) {
        workfolder_t folder = workfolder_at(path_absolute(path_join(temp, DEFAULT_NAME)));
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

// The folders that must outlast the run.

/// The folders that the program is run from and works in, and the one of the installed-ID file.
static std::vector<std::wstring> folders_inuse()
{
    std::vector<std::wstring> folders = {path_parent(system_modulepath()),
                                         path_absolute(L"."),
                                         index_dir,
                                         output_dir,
                                         log_dir_expanded,
                                         data_dir};
    if (installedid.save)
        folders.push_back(path_parent(path_absolute(system_expand(installedid.file))));
    return folders;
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
static void tree_remove(const std::wstring &path, const keptfolders_t *kept)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    const bool is_folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    folderid_t id;
    if (is_folder && folder_identify(path, &id) && kept->kept.contains(id))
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

// The journal.

static std::wstring journal_path(const workfolder_t *folder)
{
    return folder->root + JOURNAL_NAME;
}

/// False, and the log says why, when the record cannot be written: then what it tells must not be done.
/// A record that comes before a move is on the disk before the move is, so that the journal tells the truth
/// even after a power cut; what is only created can at worst be left behind.
static bool workfolder_note(workfolder_t *folder, const std::wstring &record, bool before_move = false)
{
    const DWORD size = static_cast<DWORD>(record.size() * sizeof(wchar_t));
    DWORD written = 0;
    const bool noted = folder->journal &&
                       WriteFile(folder->journal, record.data(), size, &written, nullptr) &&
                       written == size && (!before_move || FlushFileBuffers(folder->journal));
    if (noted)
        return true;
    print_error(GetLastError(), L"WriteFile");
    log_err("ERROR in workfolder_note(): cannot write to '%ws'\n", journal_path(folder).c_str());
    return false;
}

/// Writes the journal anew with what it is to begin with, and opens it for appending.
static uint32_t journal_start(workfolder_t *folder, const journal_t &opening)
{
    const std::wstring path = journal_path(folder);
    const std::wstring text = JOURNAL_BYTEORDER + journal_text(opening);
    const bytes_t bytes = {reinterpret_cast<const uint8_t *>(text.data()), text.size() * sizeof(wchar_t)};
    if (!file_replace(path, {bytes})) {
        log_err("ERROR in journal_start(): cannot write '%ws': %ws\n", path.c_str(), errno_str());
        return ERROR_WRITE_FAULT;
    }
    // Nobody else writes, renames or deletes it while the run is inside.
    folder->journal = CreateFileW(path_verbatim(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (folder->journal != INVALID_HANDLE_VALUE)
        return ERROR_SUCCESS;
    folder->journal = nullptr;
    const DWORD error = GetLastError();
    print_error(error, L"CreateFileW");
    return error;
}

static void journal_close(workfolder_t *folder)
{
    if (folder->journal)
        closehandle_log(std::exchange(folder->journal, nullptr), L"journal_close", L"journal");
}

// Moving aside and back.

static bool workfolder_isours(const workfolder_t *folder, const std::wstring &relative)
{
    return folder->written.contains(text_upper(relative));
}

/// Whether what the run finds in its way may be written over, and not only moved aside.
static bool workfolder_mayreplace(const workfolder_t *folder, const std::wstring &relative)
{
    if (!folder->replace)
        return false;
    const std::vector<folderid_t> lineage = folder_lineage(path_parent(folder->root + relative));
    const auto holds_it = [&](const std::wstring &spared) {
        folderid_t id;
        return folder_identify(spared, &id) && std::ranges::count(lineage, id) > 0;
    };
    return std::ranges::none_of(folder->spared, holds_it);
}

/// Moves `original`, as it is named on disk, out of the way of `relative`, where the run is to write.
static bool workfolder_displace(workfolder_t *folder, const std::wstring &relative,
                                const std::wstring &original)
{
    const std::wstring root = path_verbatim(folder->root);
    std::wstring aside = original + ASIDE_ENDING;
    for (ondisk_t entry; (entry = path_find(folder->root + aside)).found || entry.unknown;) {
        // Such as a name that has grown too long.
        if (entry.unknown)
            return false;
        aside += ASIDE_ENDING;
    }
    if (!workfolder_note(folder, journal_aside(original, aside), true))
        return false;
    if (!MoveFileW((root + original).c_str(), (root + aside).c_str()))
        return false;
    folder->displaced.push_back({relative, original, aside});
    if (!workfolder_note(folder, journal_made(relative)))
        return false;
    folder->written.emplace(text_upper(relative), relative);
    return true;
}

/// What the run is not to remove any longer, with all below it.
static bool workfolder_disown(workfolder_t *folder, const std::wstring &relative, bool before_move = false)
{
    const std::wstring key = text_upper(relative);
    for (auto *owned : {&folder->written, &folder->leftover}) {
        owned->erase(key);
        const auto below = owned->lower_bound(key + L'\\');
        auto end = below;
        while (end != owned->end() && end->first.starts_with(key + L'\\'))
            ++end;
        owned->erase(below, end);
    }
    return workfolder_note(folder, journal_gone(relative), before_move);
}

/// Puts one entry back. True when it is back, or was never moved.
static bool workfolder_putback(workfolder_t *folder, const displaced_t &entry, const keptfolders_t *kept)
{
    const std::wstring root = path_verbatim(folder->root);
    std::vector<std::wstring> places = {entry.relative};
    if (!text_equal_nocase(entry.relative, entry.original))
        places.push_back(entry.original);
    // Where nothing waits, it was never moved, or it has come back some other way, as by the user's hand
    // after a run was killed: then what stands in its place may well be it, and is left alone.
    if (!path_isexactly(folder->root, entry.aside) && !path_find(folder->root + entry.aside).unknown) {
        for (const std::wstring &place : places) {
            if (!workfolder_disown(folder, place))
                return false;
        }
        return true;
    }
    if (path_crosseslink(folder->root, path_parent(entry.original))) {
        log_err("ERROR in workfolder_putback(): the way to '%ws' leads through a link\n",
                (folder->root + entry.original).c_str());
        return false;
    }
    // What the run wrote in its place goes first, and is then no longer the run's, so that nothing removes
    // what comes back.
    for (const std::wstring &ours : places) {
        if (!workfolder_isours(folder, ours) || !path_isexactly(folder->root, ours))
            continue;
        tree_remove(root + ours, kept);
        if (path_isexactly(folder->root, ours)) {
            log_err("ERROR in workfolder_putback(): cannot remove '%ws'\n", (folder->root + ours).c_str());
            return false;
        }
    }
    for (const std::wstring &ours : places) {
        if (!workfolder_disown(folder, ours, true))
            return false;
    }
    if (!path_ismissing(folder->root + entry.original)) {
        log_err("ERROR in workfolder_putback(): '%ws' is not ours, and keeps '%ws' from going back\n",
                (folder->root + entry.original).c_str(), (folder->root + entry.aside).c_str());
        return false;
    }
    if (!MoveFileW((root + entry.aside).c_str(), (root + entry.original).c_str())) {
        print_error(GetLastError(), L"MoveFileW");
        return false;
    }
    workfolder_note(folder, journal_back(entry.aside));
    return true;
}

static std::vector<std::wstring> workfolder_restorewith(workfolder_t *folder, const keptfolders_t *kept)
{
    const std::vector<displaced_t> displaced = std::exchange(folder->displaced, {});
    std::vector<std::wstring> restored;
    for (const displaced_t &entry : std::views::reverse(displaced)) {
        if (workfolder_putback(folder, entry, kept)) {
            restored.push_back(entry.original);
            continue;
        }
        log_err("ERROR in workfolder_restore(): failed to put back '%ws'\n",
                (folder->root + entry.aside).c_str());
        folder->displaced.push_back(entry);
    }
    std::ranges::reverse(folder->displaced);
    return restored;
}

std::vector<std::wstring> workfolder_restore(workfolder_t *folder)
{
    const keptfolders_t kept = workfolder_kept(folder);
    return workfolder_restorewith(folder, &kept);
}

// Undoing.

/// Removes what the run created, deepest first. A folder that it created goes whole, unless something in
/// it has to stay.
static void workfolder_removeall(const workfolder_t *folder, const std::map<std::wstring, std::wstring> &made,
                                 const keptfolders_t *kept)
{
    const std::wstring root = path_verbatim(folder->root);
    for (const std::wstring &relative : made | std::views::reverse | std::views::values) {
        if (!path_isexactly(folder->root, relative))
            continue;
        const std::wstring path = root + relative;
        if (folder_iskept(path, kept->holding))
            RemoveDirectoryW(path.c_str());
        else
            tree_remove(path, kept);
    }
}

/// What is still to be undone: all that waits to go back, and what was to go and is still there. A folder
/// that has come to hold one of the program's own is the program's now.
static journal_t workfolder_remaining(const workfolder_t *folder, const keptfolders_t *kept)
{
    journal_t left = {.levels = folder->missing.empty() ? folder->inherited : int(folder->missing.size()),
                      .made = {},
                      .displaced = folder->displaced,
                      .keep = false,
                      .kept = {}};
    std::set<std::wstring> remaining;
    const auto still_there = [&](const std::wstring &relative) {
        const std::wstring path = path_verbatim(folder->root) + relative;
        if (path_isexactly(folder->root, relative) && !folder_iskept(path, kept->holding))
            remaining.insert(relative);
    };
    std::ranges::for_each(folder->leftover | std::views::values, still_there);
    if (!folder->keep)
        std::ranges::for_each(folder->written | std::views::values, still_there);
    // With `keep` the run's files stay, but not where they keep something from going back.
    for (const displaced_t &entry : folder->displaced) {
        for (const std::wstring &ours : {entry.relative, entry.original}) {
            if (workfolder_isours(folder, ours))
                still_there(ours);
        }
    }
    std::map<std::wstring, std::wstring> ordered;
    for (const std::wstring &relative : remaining)
        ordered.emplace(text_upper(relative), relative);
    std::ranges::copy(ordered | std::views::values, std::back_inserter(left.made));
    return left;
}

static bool journal_isempty(const journal_t &journal)
{
    return journal.made.empty() && journal.displaced.empty();
}

/// Closes the journal, and removes it when nothing is left to undo; else it keeps only that. False when
/// something is left.
static bool workfolder_settle(workfolder_t *folder, const journal_t &left)
{
    journal_close(folder);
    const std::wstring path = journal_path(folder);
    if (journal_isempty(left)) {
        if (DeleteFileW(path_verbatim(path).c_str()) || path_ismissing(path))
            return true;
        print_error(GetLastError(), L"DeleteFileW");
    } else if (journal_start(folder, left) == ERROR_SUCCESS) {
        journal_close(folder);
    }
    log_err("ERROR in workfolder_clean(): '%ws' keeps what could not be undone in '%ws' for the next run (%d "
            "in all)\n",
            path.c_str(), folder->path.c_str(), int(left.made.size() + left.displaced.size()));
    return false;
}

/// Removes the folders that were created for the run, as far as they are empty.
static void folders_removeempty(const std::vector<std::wstring> &levels)
{
    for (const std::wstring &level : levels)
        RemoveDirectoryW(path_verbatim(level).c_str());
}

/// Finishes what the journal of an earlier run lists. What cannot be done now is left to this run.
static uint32_t workfolder_recover(workfolder_t *folder, const keptfolders_t *kept)
{
    const std::wstring path = journal_path(folder);
    if (path_ismissing(path))
        return ERROR_SUCCESS;
    buffer_t content;
    std::optional<journal_t> journal;
    if (file_read(path, &content))
        journal = journal_parse(text_decode(buffer_bytes(&content)));
    if (!journal) {
        log_err("ERROR in workfolder_recover(): cannot read '%ws'; what it lists is left as it is\n",
                path.c_str());
        return ERROR_FILE_CORRUPT;
    }
    log_con("Undoing what an earlier run left in '%ws'\n", folder->path.c_str());

    workfolder_t earlier = {};
    earlier.path = folder->path;
    earlier.root = folder->root;
    earlier.keep = true;
    earlier.inherited = journal->levels;
    earlier.displaced = journal->displaced;
    for (const std::wstring &relative : journal->made)
        earlier.leftover.emplace(text_upper(relative), relative);
    earlier.written = earlier.leftover;
    for (const std::wstring &relative : journal->kept)
        earlier.written.emplace(text_upper(relative), relative);
    // What is undone is noted as it goes, so that a run that is killed meanwhile leaves a true journal.
    earlier.journal = CreateFileW(path_verbatim(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (earlier.journal == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        print_error(error, L"CreateFileW");
        return error;
    }

    workfolder_restorewith(&earlier, kept);
    workfolder_removeall(&earlier, earlier.leftover, kept);
    const journal_t left = workfolder_remaining(&earlier, kept);
    if (workfolder_settle(&earlier, left)) {
        folders_removeempty(folder_levels(folder->root, journal->levels));
        return ERROR_SUCCESS;
    }
    // This run tries again at its end.
    folder->inherited = journal->levels;
    folder->displaced = left.displaced;
    for (const std::wstring &relative : left.made)
        folder->leftover.emplace(text_upper(relative), relative);
    folder->written = folder->leftover;
    return ERROR_SUCCESS;
}

// Entering and leaving.

/// What a run needs of the mutex: to wait for it and to release it.
constexpr DWORD LOCK_RIGHTS = SYNCHRONIZE | MUTEX_MODIFY_STATE;

/// The mutex, which runs for every account may take: an administrator's run and a standard user's wait for
/// each other, where the rights that the creator's account gives would keep the other one out. Whoever
/// could hold it could as well have made it first.
static HANDLE lock_open()
{
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
        return nullptr;
    const scopeguard_t free_sid([&] { FreeSid(everyone); });
    const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(everyone);
    std::vector<uint8_t> acl(acl_size);
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
    const bool described =
        InitializeAcl(reinterpret_cast<ACL *>(acl.data()), acl_size, ACL_REVISION) &&
        AddAccessAllowedAce(reinterpret_cast<ACL *>(acl.data()), ACL_REVISION, LOCK_RIGHTS, everyone) &&
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<ACL *>(acl.data()), FALSE);
    HANDLE mutex = CreateMutexW(described ? &attributes : nullptr, FALSE, LOCK_NAME);
    // One that exists is opened with all rights, which only its creator has.
    if (!mutex && GetLastError() == ERROR_ACCESS_DENIED)
        mutex = OpenMutexW(LOCK_RIGHTS, FALSE, LOCK_NAME);
    return mutex;
}

static uint32_t workfolder_lock(workfolder_t *folder)
{
    HANDLE mutex = lock_open();
    if (!mutex) {
        const DWORD error = GetLastError();
        print_error(error, L"CreateMutexW");
        return error;
    }
    for (bool told = false;; told = true) {
        const DWORD waited = WaitForSingleObject(mutex, LOCK_POLL_MS);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            if (told)
                log_con("The other run has ended\n");
            folder->lock = mutex;
            return ERROR_SUCCESS;
        }
        if (waited != WAIT_TIMEOUT) {
            const DWORD error = GetLastError();
            print_error(error, L"WaitForSingleObject");
            CloseHandle(mutex);
            return error;
        }
        if (!told)
            log_con("Waiting for another run of the program to finish installing or extracting drivers\n");
        if (folder->wanted && !folder->wanted()) {
            log_con("Stopped waiting for the other run\n");
            CloseHandle(mutex);
            return ERROR_CANCELLED;
        }
    }
}

static void workfolder_unlock(workfolder_t *folder)
{
    if (!folder->lock)
        return;
    ReleaseMutex(folder->lock);
    closehandle_log(std::exchange(folder->lock, nullptr), L"workfolder_unlock", L"lock");
}

static uint32_t workfolder_open(workfolder_t *folder)
{
    // A link in the place of our own folder is a leftover like any other, and goes without what it leads
    // to. Whoever may write to TEMP could otherwise steer what we write.
    const std::wstring own = path_parent(folder->root);
    if (folder->disposable && path_islink(own) && !RemoveDirectoryW(path_verbatim(own).c_str()))
        return ERROR_CANT_ACCESS_FILE;
    const keptfolders_t kept = workfolder_kept(folder);
    if (const uint32_t error = workfolder_recover(folder, &kept))
        return error;
    folder->missing = folder_findmissing(folder->root);
    if (!folder->missing.empty())
        mkdir_r(folder->root);
    // Unless an earlier run left something, this run's journal begins empty.
    journal_t opening = workfolder_remaining(folder, &kept);
    opening.keep = folder->keep;
    return journal_start(folder, opening);
}

uint32_t workfolder_enter(workfolder_t *folder)
{
    if (folder->state == WORKFOLDER_ENTERED)
        return ERROR_SUCCESS;
    if (folder->state == WORKFOLDER_REFUSED)
        return folder->refusal;
    uint32_t error = workfolder_lock(folder);
    if (error == ERROR_CANCELLED)
        return error;
    if (!error)
        error = workfolder_open(folder);
    if (error) {
        journal_close(folder);
        workfolder_unlock(folder);
        folder->state = WORKFOLDER_REFUSED;
        folder->refusal = error;
        return error;
    }
    folder->state = WORKFOLDER_ENTERED;
    return ERROR_SUCCESS;
}

// Claiming.

/// The journal is the run's, and no archive's.
static bool workfolder_isjournal(const std::wstring &relative)
{
    return text_equal_nocase(relative, JOURNAL_NAME) ||
           text_equal_nocase(relative, std::wstring(JOURNAL_NAME) + UNFINISHED_ENDING);
}

/// A level of a claim where something stands that the run did not write, under the name that the run
/// spells. The last level is written over only where everything written may replace what was there.
static bool workfolder_claimtheirs(workfolder_t *folder, const std::wstring &relative,
                                   const std::wstring &actual, DWORD attributes, entrykind_t kind, bool last,
                                   bool *existing)
{
    const bool is_folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    if (!last && !is_folder)
        return false;
    if (is_folder && (!last || kind == ENTRY_FOLDER)) {
        if (existing)
            *existing = last;
        return true;
    }
    return workfolder_mayreplace(folder, actual) || workfolder_displace(folder, relative, actual);
}

bool workfolder_claim(workfolder_t *folder, const std::wstring &relative, entrykind_t kind, bool *existing)
{
    if (existing)
        *existing = false;
    // A folder that the run made may have been swapped for a link since; one that it did not make is looked
    // at level by level below.
    if (workfolder_enter(folder) != ERROR_SUCCESS || !journal_isbelow(relative) ||
        workfolder_isjournal(relative) || path_crosseslink(folder->root, path_parent(relative)))
        return false;
    // Each level is taken as it is spelt on disk, so that two spellings of one path count as one. Each level
    // that the run creates is noted, so that it can go alone where what holds it has to stay.
    std::wstring ondisk;
    for (size_t start = 0;;) {
        const size_t end = relative.find(L'\\', start);
        const bool last = end == std::wstring::npos;
        const std::wstring name = relative.substr(start, last ? end : end - start);
        const std::wstring level = ondisk.empty() ? name : ondisk + L'\\' + name;
        if (const auto ours = folder->written.find(text_upper(level)); ours != folder->written.end()) {
            // What the run made may have been swapped for a link since.
            if (last && path_islink(folder->root + ours->second))
                return false;
            folder->leftover.erase(ours->first);
            ondisk = ours->second;
        } else if (const ondisk_t entry = path_find(folder->root + level); entry.unknown) {
            return false;
        } else if (!entry.found) {
            if (!workfolder_note(folder, journal_made(level)))
                return false;
            folder->written.emplace(text_upper(level), level);
            ondisk = level;
        } else {
            const std::wstring actual = ondisk.empty() ? entry.name : ondisk + L'\\' + entry.name;
            if (const auto alias = folder->written.find(text_upper(actual)); alias != folder->written.end()) {
                ondisk = alias->second;
            } else if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                return false;
            } else if (!text_equal_nocase(entry.name, name)) {
                // The name is the short one of another entry, which is never the run's to write in or over.
                if (!workfolder_displace(folder, level, actual))
                    return false;
                ondisk = level;
            } else {
                if (!workfolder_claimtheirs(folder, level, actual, entry.attributes, kind, last, existing))
                    return false;
                ondisk = actual;
            }
        }
        if (last)
            return true;
        start = end + 1;
    }
}

// Cleaning up.

void workfolder_clean(workfolder_t *folder)
{
    if (folder->state != WORKFOLDER_ENTERED)
        return;
    folder->state = WORKFOLDER_OUTSIDE;
    const keptfolders_t kept = workfolder_kept(folder);
    workfolder_restorewith(folder, &kept);
    const std::wstring root = path_verbatim(folder->root);
    if (!folder->keep) {
        // Where a kept folder's lineage missed a way into one that the run created, as through a link on
        // Windows that cannot resolve one, the kept folder is still never entered.
        if (!folder->missing.empty() && !folder_iskept(root, kept.holding))
            tree_remove(path_parent(root), &kept);
        else
            workfolder_removeall(folder, folder->written, &kept);
    }
    workfolder_removeall(folder, folder->leftover, &kept);

    if (workfolder_settle(folder, workfolder_remaining(folder, &kept)) && !folder->keep) {
        // Emptied, TEMP's folder is a leftover like those that the run created. The folders above it go only
        // if nobody else has come to use them.
        if (folder->disposable)
            RemoveDirectoryW(root.c_str());
        folders_removeempty(folder->missing);
        folders_removeempty(folder_levels(folder->root, folder->inherited));
    }
    workfolder_unlock(folder);
}
