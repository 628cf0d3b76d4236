#include "install/unpack.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/retry.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "install/archiver.h"
#include "install/helper64/result.h"
#include "install/ondisk.h"
#include "install/progress.h"
#include "vault/langkeys.h"

#include <algorithm>

/// Failed runs of the archiver and seconds of waiting for its medium, together, for one row.
constexpr int RETRIES_MAX = 60;
constexpr DWORD MEDIUM_POLL_MS = 1000;

static std::wstring path_withoutroot(const std::wstring &path)
{
    return path.substr(std::min(path.find_first_not_of(L'\\'), path.size()));
}

static std::wstring extraction_key(const std::wstring &relative)
{
    return text_upper(path_withoutroot(relative));
}

static void extraction_begin(unpacker_t *unpacker, const job_t *job)
{
    unpacker->history.push_back(
        {.pack = job_getpackpath(job), .written = {}, .refused = {}, .returned = {}, .complete = false});
}

static archiverclaim_t extraction_claim(unpacker_t *unpacker, const std::wstring &relative, entrykind_t kind)
{
    extraction_t *current = &unpacker->history.back();
    const std::wstring key = extraction_key(relative);
    current->written.insert(key);
    bool existing = false;
    if (!workfolder_claim(&unpacker->folder, relative, kind, &existing)) {
        current->refused.insert(key);
        return ARCHIVER_CLAIM_REFUSED;
    }
    return existing ? ARCHIVER_CLAIM_EXISTING : ARCHIVER_CLAIM_NEW;
}

/// Whether any of the keys names what lies in the folder, given by its key with a closing backslash.
static bool keys_below(const std::set<std::wstring> &keys, const std::wstring &folder)
{
    const auto first = keys.lower_bound(folder);
    return first != keys.end() && first->starts_with(folder);
}

/// The same, or the folder itself, or one above it: what happened there reached the folder's files.
static bool keys_reach(const std::set<std::wstring> &keys, const std::wstring &folder)
{
    if (keys_below(keys, folder))
        return true;
    for (size_t end = folder.find(L'\\'); end != std::wstring::npos; end = folder.find(L'\\', end + 1)) {
        if (keys.contains(folder.substr(0, end)))
            return true;
    }
    return false;
}

/// Whether the last extraction that wrote into the job's folder, or put something back in its place, was a
/// complete one, of the job's pack. That an INF of the right name is there says nothing: it may be a
/// leftover, another pack's, or the user's, which a short name leads to once it is back.
static bool unpack_isdone(const unpacker_t *unpacker, const job_t *job)
{
    const std::wstring folder = extraction_key(job->infdir);
    const auto last =
        std::find_if(unpacker->history.rbegin(), unpacker->history.rend(), [&](const auto &past) {
            return keys_below(past.written, folder) || keys_reach(past.returned, folder);
        });
    return last != unpacker->history.rend() && last->complete && last->pack == job_getpackpath(job) &&
           last->written.contains(extraction_key(job->infdir + job->infname)) &&
           file_exists(job_getinfpath(job, path_parent(unpacker->folder.root)));
}

/// The INF folders of the job and of the checked rows after it that come from the same archive, each once.
static std::vector<std::wstring> unpack_listfolders(const job_t *job)
{
    std::vector<std::wstring> folders = {job->infdir};
    const lockguard_t guard(&sync);
    if (!job_getrow())
        return folders;
    for (const drvitem_t &row : manager_rows(manager_cur).subspan(install_item)) {
        if (!row.checked || !row.hwidmatch)
            continue;
        const job_t other = job_fromcandidate(row.hwidmatch);
        const bool same_pack = !other.loose && job_getpackpath(&other) == job_getpackpath(job);
        if (same_pack && std::ranges::count(folders, other.infdir) == 0)
            folders.push_back(other.infdir);
    }
    return folders;
}

static void unpack_logcommand(const unpacker_t *unpacker, const job_t *job,
                              std::span<const std::wstring> folders)
{
    std::wstring command = L"app x -y \"" + job_getpackpath(job) + L"\" -o\"" + unpacker->folder.path + L'"';
    for (const std::wstring &folder : folders)
        command += L" \"" + folder + L'"';
    log_con("Extracting via '%ws'\n", command.c_str());
}

static uint32_t unpack_runarchiver(unpacker_t *unpacker, const job_t *job,
                                   std::span<const std::wstring> folders)
{
    const archiverhooks_t hooks = {.settotal = extract_settotal,
                                   .setcompleted = extract_setcompleted,
                                   .claim = [&](const wchar_t *path, bool folder) {
                                       return extraction_claim(unpacker, path,
                                                               folder ? ENTRY_FOLDER : ENTRY_FILE);
                                   }};
    extraction_begin(unpacker, job);
    const uint32_t result = archiver_extract(job_getpackpath(job), folders, unpacker->folder.root, hooks);
    unpacker->history.back().complete = result == ARCHIVER_OK;
    log_con("%d\n", result);
    return result;
}

/// After a fatal error: gives a medium that was pulled out time to come back. False when it was there all
/// along, so that the archive itself is at fault.
static bool unpack_awaitmedium(const job_t *job, int *retries)
{
    log_con("Error, checking for driverpack availability...");
    if (folder_exists(job->packfolder))
        return false;
    log_con("Waiting for driverpacks to become available.");
    do {
        log_con(".");
        ++*retries;
        Sleep(MEDIUM_POLL_MS);
    } while (job_iswanted() && *retries <= RETRIES_MAX && !folder_exists(job->packfolder));
    log_con("OK\n");
    return true;
}

/// Whether a file stands where the folder, or one of those that would hold it, has to be made.
static bool unpack_isblocked(const std::wstring &folder)
{
    for (std::wstring path = folder; !path.empty(); path = path_parent(path)) {
        if (file_exists(path))
            return !folder_exists(path);
    }
    return false;
}

/// The archiver does not say why it failed, and this cause is the user's to mend.
static void unpack_tellblocked(const unpacker_t *unpacker)
{
    if (unpack_isblocked(unpacker->folder.root))
        log_err("ERROR in unpack_archive(): a file stands in the way of '%ws'\n",
                unpacker->folder.path.c_str());
}

/// Whether the job's folder can be extracted alone, and nothing in it, nor in its place, was refused by the
/// last run of the archiver.
static bool unpack_mayrunalone(const unpacker_t *unpacker, const job_t *job)
{
    return archiver_isselectable(job->infdir) &&
           !keys_reach(unpacker->history.back().refused, extraction_key(job->infdir));
}

static uint32_t unpack_archive(unpacker_t *unpacker, const job_t *job, int32_t status)
{
    std::vector<std::wstring> folders = unpack_listfolders(job);
    unpack_logcommand(unpacker, job, folders);
    job_setstatus(status);

    uint32_t result = ARCHIVER_STOPPED;
    for (int retries = 0; retries <= RETRIES_MAX && job_iswanted();) {
        result = unpack_runarchiver(unpacker, job, folders);
        if (result == ARCHIVER_OK)
            break;
        // The archiver does not say which folder it failed in, and what only a later row needs must not fail
        // this one: its own folder is extracted again, alone, unless the failure is known to be its own. The
        // later rows are extracted in turn.
        if (result == ARCHIVER_FATAL && folders.size() > 1 && unpack_mayrunalone(unpacker, job)) {
            folders = {job->infdir};
            unpack_logcommand(unpacker, job, folders);
            continue;
        }
        if (result != ARCHIVER_FATAL)
            retries++;
        else if (!unpack_awaitmedium(job, &retries))
            break;
    }
    // The archiver is content when it finds nothing to extract, as in an archive that changed after indexing.
    if (result == ARCHIVER_OK && !unpack_isdone(unpacker, job))
        result = ARCHIVER_FATAL;
    if (result != ARCHIVER_OK)
        unpack_tellblocked(unpacker);
    log_con("Ret %d\n", result);
    return result;
}

/// The files in and below the job's loose folder, as paths below the pack's. Archives are left out, and so is
/// the run's folder where it lies among them.
static std::vector<std::wstring> unpack_listloose(const unpacker_t *unpacker, const job_t *job)
{
    const std::wstring source = path_parent(path_join(job->packfolder, path_withoutroot(job->infdir)));
    folderid_t target;
    const bool target_inside = folder_identify(unpacker->folder.root, &target) &&
                               std::ranges::count(folder_lineage(source), target) == 0;

    std::vector<std::wstring> files;
    std::wstring last_folder;
    bool last_skipped = false;
    folder_walk(source, [&](const std::wstring &folder, const std::wstring &name) {
        if (folder != last_folder) {
            last_folder = folder;
            last_skipped = target_inside && std::ranges::count(folder_lineage(folder), target) > 0;
        }
        if (last_skipped || text_endswith_nocase(name, L".7z"))
            return;
        files.push_back(path_withoutroot(path_join(folder, name).substr(job->packfolder.size())));
    });
    return files;
}

static uint32_t unpack_copyfile(unpacker_t *unpacker, const job_t *job, const std::wstring &relative)
{
    if (extraction_claim(unpacker, relative, ENTRY_FILE) == ARCHIVER_CLAIM_REFUSED)
        return ERROR_ACCESS_DENIED;
    // Either path may be longer than MAX_PATH, as an archive's may.
    const std::wstring target = path_verbatim(unpacker->folder.root + relative);
    const std::wstring source = path_verbatim(path_absolute(path_join(job->packfolder, relative)));
    mkdir_r(path_parent(target));
    // What was copied from a disc before is read-only.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    const auto copy = [&] { return CopyFileW(source.c_str(), target.c_str(), FALSE); };
    if (retry_step(target, copy, retry_isheld, &unpacker->folder.ledger.held))
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    print_error(error, L"CopyFileW");
    log_err("ERROR in unpack_copyfile(): cannot copy '%ws'\n", path_join(job->packfolder, relative).c_str());
    return result_fromerror(error);
}

static uint32_t unpack_copyloose(unpacker_t *unpacker, const job_t *job)
{
    job_setstatus(STR_EXTR_EXTRACTING);
    if (!file_exists(job_getinfpath(job, job->packfolder)))
        return ERROR_FILE_NOT_FOUND;
    // Extracting to the program's own folder leads straight to its "drivers".
    folderid_t pack, target;
    if (folder_identify(job->packfolder, &pack) && folder_identify(unpacker->folder.root, &target) &&
        pack == target)
        return ARCHIVER_OK;

    const std::vector<std::wstring> files = unpack_listloose(unpacker, job);
    extraction_begin(unpacker, job);
    extract_settotal(files.size());
    for (size_t i = 0; i < files.size(); i++) {
        if (extract_setcompleted(i) != S_OK)
            return ARCHIVER_STOPPED;
        if (const uint32_t error = unpack_copyfile(unpacker, job, files[i]))
            return error;
    }
    unpacker->history.back().complete = true;
    return unpack_isdone(unpacker, job) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

static uint32_t unpack_nothing()
{
    constexpr uint64_t ALL = 100;
    extract_settotal(ALL);
    extract_setcompleted(ALL);
    return ARCHIVER_OK;
}

/// A loose driver is installed where it lies, and an archive may have been extracted over it.
static uint32_t unpack_uncoverloose(unpacker_t *unpacker, const job_t *job)
{
    extraction_begin(unpacker, job);
    for (const std::wstring &relative : workfolder_restore(&unpacker->folder))
        unpacker->history.back().returned.insert(extraction_key(relative));
    return unpacker->folder.ledger.displaced.empty() ? unpack_nothing() : ERROR_SHARING_VIOLATION;
}

uint32_t unpack_job(unpacker_t *unpacker, const job_t *job, bool installing)
{
    // The folder is entered on this thread, which holds the lock until the run's clean-up.
    if (const uint32_t refused = workfolder_enter(&unpacker->folder)) {
        if (refused == ERROR_CANCELLED)
            return ARCHIVER_STOPPED;
        // A loose driver is installed where it lies, which the run's folder has no part in unless the two
        // overlap: what a killed run left there would then be installed in place of the user's.
        if (job->loose && installing && !workfolder_overlaps(&unpacker->folder, job->packfolder)) {
            log_con("Unpacked '%ws', installed without '%ws'\n", job->packfolder.c_str(),
                    unpacker->folder.path.c_str());
            return unpack_nothing();
        }
        unpack_tellblocked(unpacker);
        return refused;
    }
    if (!(job->loose && installing) && unpack_isdone(unpacker, job)) {
        log_con("Already unpacked(%ws)\n", job_getinfpath(job, unpacker->folder.path).c_str());
        return unpack_nothing();
    }
    if (!job->loose)
        return unpack_archive(unpacker, job, installing ? STR_INST_EXTRACT : STR_EXTR_EXTRACTING);
    log_con("Unpacked '%ws'\n", job->packfolder.c_str());
    return installing ? unpack_uncoverloose(unpacker, job) : unpack_copyloose(unpacker, job);
}
