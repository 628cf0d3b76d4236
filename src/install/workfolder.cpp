#include "install/workfolder.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/retry.h"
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

workfolder_t workfolder_at(const std::wstring &path)
{
    workfolder_t folder = {};
    folder.path = path;
    folder.root = folder_fullpath(path);
    folder.ledger.root = folder.root;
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

/// The key under which a folder is spared, whatever path it is given by.
static std::wstring spared_key(const std::wstring &other)
{
    return ledger_key(path_absolute(other));
}

void workfolder_spare(workfolder_t *folder, const std::wstring &other)
{
    if (other.empty())
        return;
    std::wstring key = spared_key(other);
    if (!folder->spared.contains(key) &&
        (folder_contains(other, folder->root) || folder_contains(folder->root, other)))
        folder->spared.emplace(std::move(key), other);
}

bool workfolder_overlaps(const workfolder_t *folder, const std::wstring &other)
{
    return !other.empty() && folder->spared.contains(spared_key(other));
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
    std::ranges::copy(folder->spared | std::views::values, std::back_inserter(kept));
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

enum removal_t {
    REMOVAL_DONE,
    REMOVAL_SPARED, ///< What must stay is in it.
    REMOVAL_FAILED, ///< The log says why.
};

/// Removes the file, or the folder with all that lies in it but the folders in `kept`. What another program
/// holds is waited for only where `held` has not seen it, nor anything below it, outlast a wait.
static removal_t tree_remove(const std::wstring &path, const keptfolders_t *kept, retryheld_t *held)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return path_ismissing(path) ? REMOVAL_DONE : REMOVAL_FAILED;
    const bool is_folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    folderid_t id;
    if (is_folder && folder_identify(path, &id) && kept->kept.contains(id))
        return REMOVAL_SPARED;
    // A link goes without what it leads to.
    const bool own = !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !path_islink(path);
    if (own && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const bool emptied = own && is_folder;
    if (emptied) {
        removal_t inside = REMOVAL_DONE;
        for (const folderentry_t &entry : folder_list(path))
            inside = std::max(inside, tree_remove(path_join(path, entry.name), kept, held));
        if (inside != REMOVAL_DONE)
            return inside;
    }
    // A file that another program holds open as it is deleted goes only when that program lets go of it, and
    // keeps its folder from going until then.
    const auto passes = [&](DWORD error) {
        return retry_isheld(error) || (emptied && error == ERROR_DIR_NOT_EMPTY);
    };
    const auto remove = [&] {
        return is_folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
    };
    const bool known = retry_outlasted(held, path);
    if (retry_step(path, remove, passes, held))
        return REMOVAL_DONE;
    // The log has named what is still held already.
    if (known && passes(GetLastError()))
        return REMOVAL_FAILED;
    print_error(GetLastError(), is_folder ? L"RemoveDirectoryW" : L"DeleteFileW");
    log_err("ERROR in tree_remove(): cannot remove '%ws'\n", path_plain(path).c_str());
    return REMOVAL_FAILED;
}

// Moving aside and back.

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
    return std::ranges::none_of(folder->spared | std::views::values, holds_it);
}

/// Moves `original`, as it is named on disk, out of the way of `relative`, where the run is to write.
static bool workfolder_displace(workfolder_t *folder, const std::wstring &relative,
                                const std::wstring &original)
{
    if (ledger_holdsours(&folder->ledger, original)) {
        log_err("ERROR in workfolder_displace(): '%ws' holds what the run has written, and stays\n",
                (folder->root + original).c_str());
        return false;
    }
    std::wstring aside = original + ASIDE_ENDING;
    for (ondisk_t entry; (entry = path_find(folder->root + aside)).found || entry.unknown;) {
        // Such as a name that has grown too long.
        if (entry.unknown) {
            log_err("ERROR in workfolder_displace(): no name is left to move '%ws' to\n",
                    (folder->root + original).c_str());
            return false;
        }
        aside += ASIDE_ENDING;
    }
    return ledger_moveaside(&folder->ledger, relative, original, aside);
}

/// Opens what waits under another name so that, until the handle is closed, it can be moved and nobody
/// else can keep it from that. Null, and the log says why, when somebody holds it so already.
static HANDLE aside_hold(const std::wstring &path, retryheld_t *held)
{
    if (HANDLE handle = retry_createfile(
            path_verbatim(path), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, retry_isheld, held))
        return handle;
    print_error(GetLastError(), L"CreateFileW");
    log_err("ERROR in workfolder_putback(): another program holds '%ws'\n", path.c_str());
    return nullptr;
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
    case ENTRY_UNKNOWN:
        log_err("ERROR in workfolder_putback(): cannot look at '%ws'\n",
                (folder->root + entry.aside).c_str());
        return false;
    case ENTRY_ABSENT:
        // It was never moved, or it has come back some other way, as by the user's hand after a run was
        // killed: then what stands in its place may well be it, and is left alone. Behind a link it is not
        // the run's to touch.
        return std::ranges::all_of(
            places, [&](const std::wstring &place) { return ledger_disown(&folder->ledger, place); });
    case ENTRY_EXACT: break;
    }
    if (path_crosseslink(folder->root, path_parent(entry.original))) {
        log_err("ERROR in workfolder_putback(): the way to '%ws' leads through a link\n",
                (folder->root + entry.original).c_str());
        return false;
    }
    // Nothing of the run's goes before what is to come back can be moved.
    HANDLE holding = aside_hold(folder->root + entry.aside, &folder->ledger.held);
    if (!holding)
        return false;
    const scopeguard_t release([&] { CloseHandle(holding); });
    // What the run wrote in its place goes first, and is then no longer the run's, so that nothing removes
    // what comes back.
    for (const std::wstring &ours : places) {
        if (!ledger_isours(&folder->ledger, ours) || path_state(folder->root, ours) != ENTRY_EXACT)
            continue;
        if (tree_remove(root + ours, kept, &folder->ledger.held) != REMOVAL_DONE ||
            path_state(folder->root, ours) != ENTRY_ABSENT) {
            log_err("ERROR in workfolder_putback(): cannot remove '%ws'\n", (folder->root + ours).c_str());
            return false;
        }
    }
    for (const std::wstring &ours : places) {
        if (!ledger_disown(&folder->ledger, ours, true))
            return false;
    }
    if (!path_ismissing(folder->root + entry.original)) {
        log_err("ERROR in workfolder_putback(): '%ws' is not ours, and keeps '%ws' from going back\n",
                (folder->root + entry.original).c_str(), (folder->root + entry.aside).c_str());
        return false;
    }
    return ledger_moveback(&folder->ledger, entry);
}

static std::vector<std::wstring> workfolder_restorewith(workfolder_t *folder, const keptfolders_t *kept)
{
    const std::vector<displaced_t> displaced = folder->ledger.displaced;
    std::vector<displaced_t> waiting;
    std::vector<std::wstring> restored;
    for (const displaced_t &entry : std::views::reverse(displaced)) {
        // Even where it does not go back, what the run wrote in its place may have gone in part. Where the
        // run wrote under the entry's short name, and does not keep that beside it, the name leads to it
        // again.
        restored.push_back(entry.original);
        if (!folder->keep && !text_equal_nocase(entry.relative, entry.original))
            restored.push_back(entry.relative);
        if (workfolder_putback(folder, entry, kept))
            continue;
        log_err("ERROR in workfolder_restore(): failed to put back '%ws'\n",
                (folder->root + entry.aside).c_str());
        waiting.push_back(entry);
    }
    std::ranges::reverse(waiting);
    ledger_setdisplaced(&folder->ledger, std::move(waiting));
    return restored;
}

std::vector<std::wstring> workfolder_restore(workfolder_t *folder)
{
    const keptfolders_t kept = workfolder_kept(folder);
    return workfolder_restorewith(folder, &kept);
}

// Undoing.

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
static void workfolder_removeall(workfolder_t *folder, const ownedpaths_t &made, const keptfolders_t *kept)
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
            tree_remove(root + relative, kept, &folder->ledger.held);
            if (path_state(folder->root, relative) != ENTRY_ABSENT)
                continue;
        }
        ledger_gone(&folder->ledger, relative);
        gone_below.insert(key + L'\\');
    }
    for (const std::wstring &relative : std::views::reverse(holding)) {
        if (RemoveDirectoryW((root + relative).c_str()))
            ledger_gone(&folder->ledger, relative);
    }
}

/// Adds to `remaining` what of `made` is still there, or cannot be looked at. A folder that has come to hold
/// one of the program's own is the program's now.
static void made_remaining(const workfolder_t *folder, const ownedpaths_t &made, const keptfolders_t *kept,
                           ownedpaths_t *remaining)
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
    ownedpaths_t remaining;
    made_remaining(folder, folder->ledger.leftover, kept, &remaining);
    if (!folder->keep)
        made_remaining(folder, folder->ledger.written, kept, &remaining);
    // With `keep` the run's files stay, but not where they keep something from going back.
    ownedpaths_t blocking;
    for (const displaced_t &entry : folder->ledger.displaced) {
        if (ledger_isours(&folder->ledger, entry.original))
            blocking.emplace(ledger_key(entry.original), entry.original);
    }
    made_remaining(folder, blocking, kept, &remaining);
    journal_t left = {.levels =
                          folder->missing.empty() ? int(folder->inherited) : int(folder->missing.size()),
                      .made = {},
                      .displaced = folder->ledger.displaced,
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
    if (journal_isempty(left)) {
        if (ledger_remove(&folder->ledger))
            return true;
    } else {
        // Should that fail, the journal as it was written meanwhile still tells the truth.
        ledger_rewrite(&folder->ledger, left, false);
        ledger_close(&folder->ledger);
    }
    log_err("ERROR in workfolder_clean(): '%ws' keeps what could not be undone in '%ws' for the next run (%d "
            "in all)\n",
            ledger_journalpath(&folder->ledger).c_str(), folder->path.c_str(),
            int(left.made.size() + left.displaced.size()));
    return false;
}

/// Removes the folders that were created for the run, as far as they are empty.
static void folders_removeempty(const std::vector<std::wstring> &levels)
{
    for (const std::wstring &level : levels)
        retry_step(level, [&] { return RemoveDirectoryW(path_verbatim(level).c_str()); });
}

/// Finishes what the journal of an earlier run lists. What cannot be done now is left to this run, which
/// then goes on with that journal open, to replace it with its own.
static uint32_t workfolder_recover(workfolder_t *folder, const keptfolders_t *kept)
{
    std::optional<journal_t> journal;
    if (const uint32_t error = ledger_recall(folder->root, &journal); error || !journal)
        return error;
    log_con("Undoing what an earlier run left in '%ws'\n", folder->path.c_str());

    folder->inherited = journal->levels > 0;
    workfolder_t earlier = {};
    earlier.path = folder->path;
    earlier.root = folder->root;
    earlier.keep = true;
    earlier.inherited = folder->inherited;
    earlier.ledger = ledger_of(folder->root, *journal);
    // What outlasts its wait now is not waited for again at the clean-up.
    earlier.ledger.held = std::move(folder->ledger.held);
    const scopeguard_t carry([&] { folder->ledger.held = std::move(earlier.ledger.held); });
    // What is undone is noted as it goes, so that a run that is killed meanwhile leaves a true journal.
    if (const uint32_t error = ledger_open(&earlier.ledger))
        return error;

    workfolder_restorewith(&earlier, kept);
    workfolder_removeall(&earlier, earlier.ledger.leftover, kept);
    const journal_t left = workfolder_remaining(&earlier, kept);
    if (journal_isempty(left)) {
        if (ledger_remove(&earlier.ledger))
            return ERROR_SUCCESS;
        // It lists nothing that is still to be done, and this run's journal takes its place.
        if (const uint32_t error = ledger_open(&earlier.ledger))
            return error;
    } else {
        log_con("What could not be undone yet is tried again at the end of this run\n");
    }
    folder->ledger = ledger_of(folder->root, left);
    folder->ledger.journal = std::exchange(earlier.ledger.journal, nullptr);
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
        mkdir_r(path_verbatim(folder->root));
    // Unless an earlier run left something, this run's journal begins empty, and takes the place of none.
    journal_t opening = workfolder_remaining(folder, &kept);
    opening.keep = folder->keep;
    return folder->ledger.journal ? ledger_rewrite(&folder->ledger, opening, true)
                                  : ledger_create(&folder->ledger, opening);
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
        ledger_close(&folder->ledger);
        runlock_release(&folder->lock);
        folder->state = WORKFOLDER_REFUSED;
        folder->refusal = error;
        return error;
    }
    folder->state = WORKFOLDER_ENTERED;
    return ERROR_SUCCESS;
}

// Claiming.

/// The journal, and the names under which it is written anew, are the run's and no archive's.
static bool workfolder_isjournal(const std::wstring &relative)
{
    const std::wstring key = ledger_key(relative);
    return key == ledger_key(JOURNAL_NAME) ||
           key.starts_with(ledger_key(std::wstring(JOURNAL_NAME) + UNFINISHED_ENDING));
}

/// False, and the log says why the path cannot be written.
static bool claim_refuse(const workfolder_t *folder, const std::wstring &relative, const char *why)
{
    log_err("ERROR in workfolder_claim(): '%ws' %s\n", (folder->root + relative).c_str(), why);
    return false;
}

/// Waits a little for another program that holds a file which the archiver is to write over, such as a
/// watcher that reads what the run has just written: the archiver would fail to open it.
static void file_awaitwritable(const std::wstring &path, retryheld_t *held)
{
    if (HANDLE file = retry_createfile(path_verbatim(path), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, retry_isheld, held))
        CloseHandle(file);
}

/// A level of a claim where something stands that the run did not write, under the name that the run
/// spells. A folder where a folder is to be is written into. Where everything written may replace what was
/// there, a file is written over by a file, and nothing is moved aside; elsewhere, what stands there is moved
/// aside, a file where the path goes on below included, whether or not the archive lists that folder.
static bool workfolder_claimtheirs(workfolder_t *folder, const std::wstring &relative,
                                   const std::wstring &actual, DWORD attributes, entrykind_t kind, bool last,
                                   bool *existing)
{
    const bool is_folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    const bool folder_wanted = !last || kind == ENTRY_FOLDER;
    if (is_folder && folder_wanted) {
        if (existing)
            *existing = last;
        return true;
    }
    if (!workfolder_mayreplace(folder, actual))
        return workfolder_displace(folder, relative, actual);
    // The archiver would remove an empty folder to write a file in its place.
    if (is_folder)
        return claim_refuse(folder, actual, "is a folder where a file is to be");
    if (folder_wanted)
        return claim_refuse(folder, actual, "is a file where a folder is to be");
    file_awaitwritable(folder->root + actual, &folder->ledger.held);
    return true;
}

bool workfolder_claim(workfolder_t *folder, const std::wstring &relative, entrykind_t kind, bool *existing)
{
    if (existing)
        *existing = false;
    // A folder that the run made may have been swapped for a link since; one that it did not make is looked
    // at level by level below.
    if (workfolder_enter(folder) != ERROR_SUCCESS)
        return false;
    if (!journal_isbelow(relative) || workfolder_isjournal(relative))
        return claim_refuse(folder, relative, "is not a name that the run may write");
    if (path_crosseslink(folder->root, path_parent(relative)))
        return claim_refuse(folder, relative, "leads through a link, or cannot be looked at");
    // Each level is taken as it is spelt on disk, so that two spellings of one path count as one. Each level
    // that the run creates is noted, so that it can go alone where what holds it has to stay.
    std::wstring ondisk;
    for (size_t start = 0;;) {
        const size_t end = relative.find(L'\\', start);
        const bool last = end == std::wstring::npos;
        const std::wstring name = relative.substr(start, last ? end : end - start);
        const std::wstring level = ondisk.empty() ? name : ondisk + L'\\' + name;
        if (const auto ours = folder->ledger.written.find(ledger_key(level));
            ours != folder->ledger.written.end()) {
            // What the run made may have been swapped for a link since.
            if (last && path_islink(folder->root + ours->second))
                return claim_refuse(folder, ours->second, "has become a link");
            ledger_reclaim(&folder->ledger, ours->first);
            ondisk = ours->second;
            if (last && kind == ENTRY_FILE)
                file_awaitwritable(folder->root + ondisk, &folder->ledger.held);
        } else if (const ondisk_t entry = path_find(folder->root + level); entry.unknown) {
            return claim_refuse(folder, level, "cannot be looked at");
        } else if (!entry.found) {
            if (!ledger_made(&folder->ledger, level))
                return false;
            ondisk = level;
        } else {
            const std::wstring actual = ondisk.empty() ? entry.name : ondisk + L'\\' + entry.name;
            if (const auto alias = folder->ledger.written.find(ledger_key(actual));
                alias != folder->ledger.written.end()) {
                if (last && ondisk_islink(&entry))
                    return claim_refuse(folder, actual, "has become a link");
                ondisk = alias->second;
                if (last && kind == ENTRY_FILE)
                    file_awaitwritable(folder->root + ondisk, &folder->ledger.held);
            } else if (ondisk_islink(&entry)) {
                return claim_refuse(folder, actual, "is a link");
            } else if (!text_equal_nocase(entry.name, name)) {
                // The name is the short one of another entry, which is never the run's to write in or over.
                if (!workfolder_displace(folder, level, actual))
                    return false;
                ondisk = level;
            } else {
                if (!workfolder_claimtheirs(folder, level, actual, entry.attributes, kind, last, existing))
                    return false;
                // What was moved aside leaves the place to the run, under the name that it spells.
                ondisk = ledger_isours(&folder->ledger, level) ? level : actual;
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
        // Windows that cannot resolve one, the kept folder is still never entered. The journal, still open,
        // goes when it is settled.
        if (!folder->missing.empty() && !folder_iskept(root, kept.holding)) {
            for (const folderentry_t &entry : folder_list(root)) {
                if (ledger_key(entry.name) != ledger_key(JOURNAL_NAME))
                    tree_remove(root + entry.name, &kept, &folder->ledger.held);
            }
        }
        workfolder_removeall(folder, folder->ledger.written, &kept);
    }
    workfolder_removeall(folder, folder->ledger.leftover, &kept);

    if (workfolder_settle(folder, workfolder_remaining(folder, &kept)) && !folder->keep) {
        // Emptied, TEMP's folder is a leftover like those that the run created. The folders above it go only
        // if nobody else has come to use them.
        if (folder->disposable || folder->inherited)
            folders_removeempty({path_parent(folder->root)});
        folders_removeempty(folder->missing);
    }
    runlock_release(&folder->lock);
}
