// The thread holds `sync` only while it reads or writes rows, since the main thread needs it to paint.

#include "install/install.h"

#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/thread.h"
#include "install/archiver.h"
#include "install/driverinstall.h"
#include "install/progress.h"
#include "install/restorepoint.h"
#include "install/unpack.h"
#include "manager/layout.h"
#include "manager/selection.h"
#include "manager/viewport.h"
#include "matcher/matcherprint.h"
#include "vault/langkeys.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>

// The exit code has the form that DPInst gives it: a byte of flags, then a byte each for the drivers that
// failed, those only copied to the driver store (never any here) and those installed.
constexpr uint32_t EXITCODE_FAILURE = 0x80000000;
constexpr uint32_t EXITCODE_REBOOT = 0x40000000;
constexpr int EXITCODE_FAILED_SHIFT = 16;
constexpr uint32_t EXITCODE_COUNT_MAX = 0xFF;

struct installrun_t {
    bool installing;          ///< Otherwise it only extracts.
    std::wstring destination; ///< What the user chose to extract to.
    unpacker_t unpacker;
    uint32_t installed;
    uint32_t failed;
};

/// What became of a row.
struct rowresult_t {
    int32_t status;
    uint32_t error = 0;
};

// The main thread fills the record, and then leaves it to the install thread until the state says it is over.
static installrun_t install_run;
static HANDLE install_thread;

static drvitem_t *install_getoverallrow()
{
    return &manager_cur->items[FIXEDITEM_INSTALL];
}

/// Makes the next pending row the one being processed. After the last row the search starts over, for those
/// that were checked behind it meanwhile. False when none is left, or the run is being stopped.
static bool install_takejob(job_t *job)
{
    const lockguard_t guard(&sync);
    if (install_state != INSTALL_RUNNING)
        return false;
    const std::span<drvitem_t> rows = manager_devicerows(manager_cur);
    const auto pending = [](const drvitem_t &row) { return drvitem_ispending(&row); };
    const int32_t passed = job_getrow() ? install_item + 1 - FIXEDITEM_COUNT : 0;
    auto row = std::find_if(rows.begin() + passed, rows.end(), pending);
    if (row == rows.end())
        row = std::ranges::find_if(rows, pending);
    if (row == rows.end())
        return false;

    install_item = FIXEDITEM_COUNT + (row - rows.begin());
    extract_settotal(0);
    log_con("Installing $%04d\n", install_item.load());
    hwidmatch_printrow(row->hwidmatch);
    *job = job_fromcandidate(row->hwidmatch);
    return true;
}

static rowresult_t install_driver(installrun_t *run, const job_t *job)
{
    workfolder_t *folder = &run->unpacker.folder;
    log_con("Install32 '%ws','%ws'\n", job->hwid.c_str(),
            job_getinfpath(job, job->loose ? job->packfolder : folder->path).c_str());
    job_setstatus(STR_INST_INSTALL);

    const std::wstring infpath =
        job_getinfpath(job, job->loose ? job->packfolder : path_parent(folder->root));
    const driverresult_t result = driver_install(job->hwid, infpath, folder);
    log_con("Ret %d(%X),%d\n\n", result.code, result.code, result.restart);
    if (result.restart)
        reboot_needed = true;
    if (result.code != RESULT_INSTALLED) {
        run->failed++;
        return {STR_INST_FAILED, result.code};
    }
    run->installed++;
    return {result.restart ? STR_INST_REBOOT : STR_INST_OK};
}

static rowresult_t install_process(installrun_t *run, const job_t *job)
{
    if (run->installing)
        workfolder_spare(&run->unpacker.folder, job->packfolder);
    const uint32_t result = unpack_job(&run->unpacker, job, run->installing);
    const bool wanted = job_iswanted();

    // Being called off is no failure, but a failure that came first still is one.
    if (result != ARCHIVER_OK && (wanted || result != ARCHIVER_STOPPED))
        run->failed++;
    if (!wanted)
        return {STR_INST_STOPPING};
    if (result != ARCHIVER_OK)
        return {STR_EXTR_FAILED, result};
    return run->installing ? install_driver(run, job) : rowresult_t{STR_EXTR_OK};
}

static void install_record(rowresult_t result)
{
    const lockguard_t guard(&sync);
    if (install_state == INSTALL_STOPPING)
        result.status = STR_INST_STOPPING;
    if (result.status == STR_INST_STOPPING)
        install_getoverallrow()->status = STR_INST_STOPPING;
    if (drvitem_t *row = job_getrow()) {
        row->status = result.status;
        row->error = static_cast<int32_t>(result.error);
        row->progress = 0;
        row->checked = false;
    }
    redrawfield();
    redrawmainwnd();
}

static void install_finishfolder(installrun_t *run)
{
    workfolder_clean(&run->unpacker.folder);
    if (run->installing)
        return;
    log_con("%ws\n", run->destination.c_str());
    // Without the main window the program is on its way out, and nobody waits for the folder.
    if (hMain)
        ShellExecuteW(nullptr, L"explore", run->destination.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

static void install_finish(const installrun_t *run)
{
    const lockguard_t guard(&sync);
    const uint32_t failed = run->installing ? run->failed : 0;
    exitcode = install_exitcode(run->installed, failed, reboot_needed);
    install_item = 0;

    drvitem_t *overall = install_getoverallrow();
    overall->progress = 0;
    if (install_state == INSTALL_STOPPING) {
        overall->status = STR_INST_STOPPING;
        manager_selectnone(manager_cur);
        flags_set(FLAG_AUTOINSTALL, false);
        install_state = INSTALL_IDLE;
    } else {
        overall->status = reboot_needed ? STR_INST_COMPLITED_RB : STR_INST_COMPLITED;
        install_state = INSTALL_FINISHED;
    }
    log_con("Mode:%d\n", install_state.load());

    // Only now does the main window heed a request for a rescan. An extraction needs no report in the list,
    // unless some of it failed.
    if (run->installing || run->failed)
        viewport_rescan(RESCAN_KEEP);
    else
        manager_closeinstall(manager_cur);
    redrawfield();
    redrawmainwnd();
}

static unsigned __stdcall thread_install(void *argument)
{
    auto *run = static_cast<installrun_t *>(argument);
    restorepoint_create();
    for (job_t job = {}; install_takejob(&job);)
        install_record(install_process(run, &job));
    install_finishfolder(run);
    run->unpacker = {};
    install_finish(run);
    return 0;
}

uint32_t install_exitcode(uint32_t installed, uint32_t failed, bool restart)
{
    // A count that does not fit would carry into the next one.
    const auto byte = [](uint32_t count) { return std::min(count, EXITCODE_COUNT_MAX); };
    return (failed ? EXITCODE_FAILURE : 0) | (restart ? EXITCODE_REBOOT : 0) |
           byte(failed) << EXITCODE_FAILED_SHIFT | byte(installed);
}

static workfolder_t install_choosefolder(const installrun_t *run)
{
    if (!run->installing) {
        // The user has chosen where the drivers go, and earlier ones of the same names are replaced there.
        workfolder_t folder = workfolder_at(path_join(run->destination, L"drivers"));
        folder.keep = true;
        folder.replace = true;
        folder.wanted = job_iswanted;
        return folder;
    }
    const bool named = (flags & FLAG_EXTRACTDIR) && !extractdir.empty();
    workfolder_t folder = named ? workfolder_at(extractdir) : workfolder_default();
    folder.keep = flags & FLAG_KEEPTEMPFILES;
    folder.wanted = job_iswanted;
    workfolder_spare(&folder, drp_dir);
    workfolder_spare(&folder, drpext_dir);
    return folder;
}

bool install_start(uint32_t mode, const std::wstring &destination)
{
    const lockguard_t guard(&sync);
    if (install_state == INSTALL_RUNNING || install_state == INSTALL_STOPPING || manager_cur->preview)
        return false;
    // The last run did all that was left to do under the lock that we hold now.
    thread_join(std::exchange(install_thread, nullptr), L"install_start", L"install_thread");

    // The runs of one unattended installation share an exit code, so a later one must not hide a failure.
    const bool installing = mode & INSTALLMODE_INSTALL;
    const bool continues = installing && install_run.installing && install_state == INSTALL_FINISHED &&
                           (flags & FLAG_AUTOINSTALL);
    if (!continues)
        install_run = {};
    install_run.installing = installing;
    install_run.destination = destination;
    install_run.unpacker.folder = install_choosefolder(&install_run);

    // The thread gets nowhere before the lock is released.
    install_thread = thread_start(thread_install, &install_run);
    if (!install_thread)
        return false;
    install_mode = mode | RESCAN_KEEPSTATE;
    install_state = INSTALL_RUNNING;
    // The reboot checkbox says how an installation ends, not an extraction.
    if (!(flags & FLAG_AUTOINSTALL))
        autoinstall_byhand = reboot_wanted && installing;
    if (reboot_wanted && installing)
        flags |= FLAG_AUTOINSTALL;

    drvitem_t *overall = install_getoverallrow();
    overall->status = installing ? STR_INST_INSTALLING : STR_EXTR_EXTRACTING;
    overall->visible = VISIBLE_SHOWN;
    manager_layout(manager_cur);
    return true;
}

void install_stop()
{
    const lockguard_t guard(&sync);
    if (install_state == INSTALL_RUNNING)
        install_state = INSTALL_STOPPING;
}

void install_shutdown()
{
    install_stop();
    // A driver's installer may broadcast to every window, and this thread may still own hidden ones.
    thread_joinanswering(std::exchange(install_thread, nullptr), L"install_shutdown", L"install_thread");
}
