#include "install/workfolder.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "install/ondisk.h"
#include "install/runlock.h"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <set>
#include <utility>

constexpr wchar_t DEFAULT_NAME[] = L"QVR";

/// What waits to be put back has this ending; a run that was killed may leave it.
constexpr wchar_t ASIDE_ENDING[] = L".kfwold";

constexpr wchar_t JOURNAL_BYTEORDER = 0xFEFF;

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
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !path_islink(path)) {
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
/// Records that come before a move are on the disk before the move is, so that the journal tells the truth
/// even after a power cut; what is only created, in a place that was free, can at worst be left behind.
static bool workfolder_note(workfolder_t *folder, const std::wstring &record, bool before_move = false)
{
    const DWORD size = static_cast<DWORD>(record.size() * sizeof(wchar_t));
    DWORD written = 0;
    const bool noted = folder->journal &&
                       WriteFile(folder->journal, record.data(), size, &written, nullptr) && written == size;
    if (noted && (!before_move || FlushFileBuffers(folder->journal)))
        return true;
    print_error(GetLastError(), noted ? L"FlushFileBuffers" : L"WriteFile");
    log_err("ERROR in workfolder_note(): cannot write to '%ws'\n", journal_path(folder).c_str());
    return false;
}

/// Opens the folder's journal for appending. Nobody else writes, renames or deletes it while it is open.
static uint32_t journal_open(workfolder_t *folder)
{
    folder->journal = CreateFileW(path_verbatim(journal_path(folder)).c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (folder->journal != INVALID_HANDLE_VALUE)
        return ERROR_SUCCESS;
    folder->journal = nullptr;
    const DWORD error = GetLastError();
    print_error(error, L"CreateFileW");
    return error;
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
    return journal_open(folder);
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

static void workfolder_setdisplaced(workfolder_t *folder, std::vector<displaced_t> displaced)
{
    folder->displaced = std::move(displaced);
    folder->awaiting.clear();
    for (const displaced_t &entry : folder->displaced)
        folder->awaiting.insert({text_upper(entry.original), text_upper(entry.relative)});
}

/// Whether the run has written, or moved aside, anything below the folder: moving that aside in turn would
/// leave the journal naming places that are no longer where it says.
static bool workfolder_holdsours(const workfolder_t *folder, const std::wstring &relative)
{
    const std::wstring below = text_upper(relative) + L'\\';
    const auto written = folder->written.lower_bound(below);
    const auto waiting = folder->awaiting.lower_bound(below);
    return (written != folder->written.end() && written->first.starts_with(below)) ||
           (waiting != folder->awaiting.end() && waiting->starts_with(below));
}

/// Moves `original`, as it is named on disk, out of the way of `relative`, where the run is to write.
static bool workfolder_displace(workfolder_t *folder, const std::wstring &relative,
                                const std::wstring &original)
{
    if (workfolder_holdsours(folder, original)) {
        log_err("ERROR in workfolder_displace(): '%ws' holds what the run has written, and stays\n",
                (folder->root + original).c_str());
        return false;
    }
    const std::wstring root = path_verbatim(folder->root);
    std::wstring aside = original + ASIDE_ENDING;
    for (ondisk_t entry; (entry = path_find(folder->root + aside)).found || entry.unknown;) {
        // Such as a name that has grown too long.
        if (entry.unknown)
            return false;
        aside += ASIDE_ENDING;
    }
    // What the run is to write in the place that the move frees is noted with it: after a power cut, that
    // place must not hold a file of the run's that no record names.
    if (!workfolder_note(folder, journal_aside(original, aside) + journal_made(relative), true))
        return false;
    if (!MoveFileW((root + original).c_str(), (root + aside).c_str())) {
        workfolder_note(folder, journal_gone(relative));
        return false;
    }
    folder->displaced.push_back({relative, original, aside});
    folder->awaiting.insert({text_upper(original), text_upper(relative)});
    folder->written.emplace(text_upper(relative), relative);
    return true;
}

/// What the run is not to remove any longer, with all below it. The record spells it as the record that
/// made it, so that any reader matches the two, whatever its idea of case.
static bool workfolder_disown(workfolder_t *folder, const std::wstring &relative, bool before_move = false)
{
    const std::wstring key = text_upper(relative);
    std::wstring spelt = relative;
    for (const auto *owned : {&folder->written, &folder->leftover}) {
        if (const auto found = owned->find(key); found != owned->end())
            spelt = found->second;
    }
    for (auto *owned : {&folder->written, &folder->leftover})
        paths_erase(owned, key);
    return workfolder_note(folder, journal_gone(spelt), before_move);
}

/// Puts one entry back. True when it is back, or was never moved.
static bool workfolder_putback(workfolder_t *folder, const displaced_t &entry, const keptfolders_t *kept)
{
    const std::wstring root = path_verbatim(folder->root);
    // With `keep`, what the run wrote under a short name of the entry stays beside it.
    std::vector<std::wstring> places = {entry.original};
    if (!folder->keep && !text_equal_nocase(entry.relative, entry.original))
        places.push_back(entry.relative);
    switch (path_state(folder->root, entry.aside)) {
    case ENTRY_UNKNOWN: return false;
    case ENTRY_ABSENT:
        // It was never moved, or it has come back some other way, as by the user's hand after a run was
        // killed: then what stands in its place may well be it, and is left alone. Behind a link it is not
        // the run's to touch.
        return std::ranges::all_of(
            places, [&](const std::wstring &place) { return workfolder_disown(folder, place); });
    case ENTRY_EXACT: break;
    }
    if (path_crosseslink(folder->root, path_parent(entry.original))) {
        log_err("ERROR in workfolder_putback(): the way to '%ws' leads through a link\n",
                (folder->root + entry.original).c_str());
        return false;
    }
    // What the run wrote in its place goes first, and is then no longer the run's, so that nothing removes
    // what comes back.
    for (const std::wstring &ours : places) {
        if (!workfolder_isours(folder, ours) || path_state(folder->root, ours) != ENTRY_EXACT)
            continue;
        tree_remove(root + ours, kept);
        if (path_state(folder->root, ours) != ENTRY_ABSENT) {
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
    std::vector<displaced_t> waiting;
    std::vector<std::wstring> restored;
    for (const displaced_t &entry : std::views::reverse(displaced)) {
        if (workfolder_putback(folder, entry, kept)) {
            restored.push_back(entry.original);
            continue;
        }
        log_err("ERROR in workfolder_restore(): failed to put back '%ws'\n",
                (folder->root + entry.aside).c_str());
        waiting.push_back(entry);
    }
    std::ranges::reverse(waiting);
    workfolder_setdisplaced(folder, std::move(waiting));
    return restored;
}

std::vector<std::wstring> workfolder_restore(workfolder_t *folder)
{
    const keptfolders_t kept = workfolder_kept(folder);
    return workfolder_restorewith(folder, &kept);
}

// Undoing.

using made_t = std::map<std::wstring, std::wstring>;

/// Whether `key` lies below one of the folders in `below`, each with its closing backslash, none of which
/// lies below another. Whatever sorts between such a folder and what lies in it lies in it too, so the
/// nearest one before `key` is the one to ask.
static bool paths_cover(const std::set<std::wstring> &below, const std::wstring &key)
{
    const auto after = below.upper_bound(key);
    return after != below.begin() && key.starts_with(*std::prev(after));
}

/// Removes what the run created. A folder that it created goes whole, unless something in it has to stay;
/// then what the run made in it goes, and the folder only if that leaves it empty. Each entry that has gone
/// is noted, so that a journal that cannot be removed afterwards still tells the truth.
static void workfolder_removeall(workfolder_t *folder, const made_t &made, const keptfolders_t *kept)
{
    const std::wstring root = path_verbatim(folder->root);
    std::vector<std::wstring> holding;
    std::set<std::wstring> gone_below; // Of each folder that went, whose entries went with it.
    for (const auto &[key, relative] : made) {
        if (paths_cover(gone_below, key))
            continue;
        const entrystate_t state = path_state(folder->root, relative);
        if (state == ENTRY_UNKNOWN)
            continue;
        if (state == ENTRY_EXACT) {
            if (folder_iskept(root + relative, kept->holding)) {
                holding.push_back(relative);
                continue;
            }
            tree_remove(root + relative, kept);
            if (path_state(folder->root, relative) != ENTRY_ABSENT)
                continue;
        }
        if (folder->journal)
            workfolder_note(folder, journal_gone(relative));
        gone_below.insert(key + L'\\');
    }
    for (const std::wstring &relative : std::views::reverse(holding)) {
        if (RemoveDirectoryW((root + relative).c_str()) && folder->journal)
            workfolder_note(folder, journal_gone(relative));
    }
}

/// Adds to `remaining` what of `made` is still there, or cannot be looked at. A folder that has come to hold
/// one of the program's own is the program's now.
static void made_remaining(const workfolder_t *folder, const made_t &made, const keptfolders_t *kept,
                           made_t *remaining)
{
    const std::wstring root = path_verbatim(folder->root);
    std::set<std::wstring> absent_below;
    for (const auto &[key, relative] : made) {
        if (paths_cover(absent_below, key))
            continue;
        if (path_state(folder->root, relative) == ENTRY_ABSENT)
            absent_below.insert(key + L'\\');
        else if (!folder_iskept(root + relative, kept->holding))
            remaining->emplace(key, relative);
    }
}

/// What is still to be undone: all that waits to go back, and what was to go and is still there.
static journal_t workfolder_remaining(const workfolder_t *folder, const keptfolders_t *kept)
{
    made_t remaining;
    made_remaining(folder, folder->leftover, kept, &remaining);
    if (!folder->keep)
        made_remaining(folder, folder->written, kept, &remaining);
    // With `keep` the run's files stay, but not where they keep something from going back.
    made_t blocking;
    for (const displaced_t &entry : folder->displaced) {
        if (workfolder_isours(folder, entry.original))
            blocking.emplace(text_upper(entry.original), entry.original);
    }
    made_remaining(folder, blocking, kept, &remaining);
    journal_t left = {.levels = folder->missing.empty() ? folder->inherited : int(folder->missing.size()),
                      .made = {},
                      .displaced = folder->displaced,
                      .keep = false,
                      .kept = {}};
    std::ranges::copy(remaining | std::views::values, std::back_inserter(left.made));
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
    workfolder_setdisplaced(&earlier, journal->displaced);
    for (const std::wstring &relative : journal->made)
        earlier.leftover.emplace(text_upper(relative), relative);
    earlier.written = earlier.leftover;
    for (const std::wstring &relative : journal->kept)
        earlier.written.emplace(text_upper(relative), relative);
    // What is undone is noted as it goes, so that a run that is killed meanwhile leaves a true journal.
    if (const uint32_t error = journal_open(&earlier))
        return error;

    workfolder_restorewith(&earlier, kept);
    workfolder_removeall(&earlier, earlier.leftover, kept);
    const journal_t left = workfolder_remaining(&earlier, kept);
    if (workfolder_settle(&earlier, left)) {
        folders_removeempty(folder_levels(folder->root, journal->levels));
        return ERROR_SUCCESS;
    }
    // This run tries again at its end.
    folder->inherited = journal->levels;
    workfolder_setdisplaced(folder, left.displaced);
    for (const std::wstring &relative : left.made)
        folder->leftover.emplace(text_upper(relative), relative);
    folder->written = folder->leftover;
    return ERROR_SUCCESS;
}

// Entering and leaving.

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
    uint32_t error = runlock_take(&folder->lock, folder->wanted);
    if (error == ERROR_CANCELLED)
        return error;
    if (!error)
        error = workfolder_open(folder);
    if (error) {
        journal_close(folder);
        runlock_release(&folder->lock);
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
                if (last && ondisk_islink(&entry))
                    return false;
                ondisk = alias->second;
            } else if (ondisk_islink(&entry)) {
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
    runlock_release(&folder->lock);
}
