#include "app/loader.h"

#include "driverpacks/indexer.h"
#include "driverpacks/indexfile.h"
#include "driverpacks/report.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/system.h"
#include "foundation/thread.h"
#include "inventory/devicescan.h"
#include "inventory/snapshot.h"
#include "inventory/stateprint.h"
#include "inventory/sysinfo.h"
#include "manager/carryover.h"
#include "manager/layout.h"
#include "manager/preview.h"
#include "manager/viewport.h"
#include "matcher/matcherprint.h"

#include <atomic>
#include <utility>

/// One load, with the options as they were when it began.
struct load_t {
    bundle_t *bundle;
    runmode_t mode;
    std::wstring snapshot;
    bool slowsysinfo;
};

static HANDLE loader_thread;
static HANDLE event;        ///< A load is requested. Auto-reset, so several requests count as one.
static HANDLE window_ready; ///< The main window exists, or never will.
static std::atomic<bool> loader_stop;

static void loader_showprogress(const indexprogress_t *progress)
{
    const lockguard_t hold(&sync);
    drvitem_t *row = &manager_cur->items[FIXEDITEM_INDEXING];
    const bool was_shown = row->visible != 0;
    switch (progress->stage) {
    case INDEXSTAGE_READING:
    case INDEXSTAGE_COMPRESSING:
        manager_setitemtext(manager_cur, FIXEDITEM_INDEXING, progress->archive, progress->permille);
        row->error = progress->done;
        row->total = progress->total;
        row->visible = progress->stage == INDEXSTAGE_COMPRESSING ? VISIBLE_COMPRESSING : VISIBLE_SHOWN;
        break;
    case INDEXSTAGE_DONE: row->visible = 0; break;
    case INDEXSTAGE_NOARCHIVES: manager_setitemtext(manager_cur, FIXEDITEM_EMPTYDRP, L"", 0); break;
    }
    // A layout starts the animation over, so one for each of many small packs would keep the row from
    // arriving.
    if (!was_shown || !row->visible || progress->stage == INDEXSTAGE_NOARCHIVES)
        manager_layout(manager_cur);
}

void bundle_init(bundle_t *bundle)
{
    state_init(&bundle->state);
    collection_init(&bundle->collection, drp_dir, index_dir, output_dir, flags);
    bundle->collection.report = loader_haswindow() ? loader_showprogress : nullptr;
    matcher_init(&bundle->matcher, &bundle->state, &bundle->collection);
}

void bundle_free(bundle_t *bundle)
{
    collection_free(&bundle->collection);
    matcher_free(&bundle->matcher);
    state_free(&bundle->state);
}

static load_t load_begin(bundle_t *bundle)
{
    const lockguard_t hold(&sync);
    manager_droppreviewfolder(manager_cur);
    bundle->collection.external = !drpext_dir.empty();
    bundle->collection.driverpack_dir = bundle->collection.external ? drpext_dir : drp_dir;
    const runmode_t mode = runmode;
    return {bundle, mode, state_file, mode != RUNMODE_SNAPSHOT && !(flags & FLAG_NOSLOWSYSINFO)};
}

static unsigned __stdcall thread_loadstate(void *argument)
{
    const auto *load = static_cast<load_t *>(argument);
    if (load->mode == RUNMODE_SNAPSHOT)
        state_load(&load->bundle->state, load->snapshot);
    else
        state_scandevices(&load->bundle->state);
    return 0;
}

static unsigned __stdcall thread_loadindexes(void *argument)
{
    driverpack_genindex(&static_cast<load_t *>(argument)->bundle->collection);
    return 0;
}

/// Null when there was no thread to be had, and the work is done already.
static HANDLE worker_start(threadproc_t work, load_t *load)
{
    HANDLE thread = thread_start(work, load);
    if (!thread)
        work(load);
    return thread;
}

static void bundle_load(load_t *load)
{
    bundle_t *bundle = load->bundle;
    state_getsysinfo_fast(&bundle->state);
    HANDLE state_worker = worker_start(thread_loadstate, load);
    HANDLE index_worker = worker_start(thread_loadindexes, load);
    thread_join(state_worker, L"bundle_load", L"0");
    thread_join(index_worker, L"bundle_load", L"1");

    if (load->slowsysinfo)
        state_getsysinfo_slow(&bundle->state);
    matcher_populate(&bundle->matcher);
    matcher_sort(&bundle->matcher);
}

static void bundle_print(const bundle_t *bundle)
{
    collection_printstats(&bundle->collection);
    state_print(&bundle->state);
    matcher_print(&bundle->matcher);
    const lockguard_t hold(&sync);
    manager_print(manager_cur);
}

/// What can wait until the user has the list. The digits in the log mark its progress.
static void bundle_lowpriority(const load_t *load)
{
    static bool first_load = true;
    if (std::exchange(first_load, false))
        timer_stop(&time_startup);

    const bundle_t *bundle = load->bundle;
    log_con("lowprioirity.[");
    redrawmainwnd();
    if (load->slowsysinfo)
        log_con("6");
    bundle_print(bundle);
    log_con("7");

    collection_save(&bundle->collection);
    log_setname();
    state_save(&bundle->state, path_join(log_dir_expanded, timestamp + L"state.snp"));
    log_con("8");

    if (flags.fetch_and(~FLAG_INDEX_HR) & FLAG_INDEX_HR)
        collection_print(&bundle->collection);
    log_con("9]\n");
}

/// When this returns, nothing refers to the bundle shown so far.
static void bundle_handover(bundle_t *loaded, bundle_t *shown)
{
    if (HWND window = hMain)
        SendMessageW(window, WM_BUNDLEREADY, reinterpret_cast<WPARAM>(loaded),
                     reinterpret_cast<LPARAM>(shown));

    // There is no window, or it was closed before it got to the message.
    const lockguard_t hold(&sync);
    if (manager_cur->matcher != &loaded->matcher)
        manager_switch(&loaded->matcher);
}

static unsigned __stdcall thread_loadall(void *argument)
{
    auto *bundles = static_cast<bundle_t *>(argument);
    int bundle_shown = BUNDLE_FIRST_SHOWN;
    int bundle_loading = 1 - bundle_shown;
    do {
        log_con("*** START *** %d,%d\n", bundle_shown, bundle_loading);
        load_t load = load_begin(&bundles[bundle_loading]);
        bundle_load(&load);

        // Without a window this waits for the stop request, so that every such run ends the same way.
        WaitForSingleObject(window_ready, INFINITE);
        const bool outdated = WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
        if (!outdated) {
            bundle_handover(load.bundle, &bundles[bundle_shown]);
            std::swap(bundle_shown, bundle_loading);
        }
        bundle_lowpriority(&load);
        log_con(outdated ? "*** CANCEL ***\n\n" : "*** FINISH ***\n\n");

        bundle_free(&bundles[bundle_loading]);
        bundle_init(&bundles[bundle_loading]);
        // The request that cancelled the load is put back, and counts as one with any that came since.
        if (outdated)
            loader_request();
        WaitForSingleObject(event, INFINITE);
    } while (!loader_stop);
    return 0;
}

bool loader_haswindow()
{
    const uint32_t options = flags;
    return !(options & FLAG_NOGUI) || (options & FLAG_AUTOINSTALL);
}

void loader_start(bundle_t (&bundles)[2])
{
    loader_stop = false;
    event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    window_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event && window_ready)
        loader_thread = thread_start(thread_loadall, bundles);
    else
        print_error(GetLastError(), L"CreateEvent()");
}

void loader_request()
{
    SetEvent(event);
}

void loader_windowready()
{
    SetEvent(window_ready);
}

void loader_shutdown()
{
    loader_stop = true;
    loader_request();
    loader_windowready();

    // A hand-over that was sent just before the window closed is answered only when this thread looks.
    thread_joinanswering(std::exchange(loader_thread, nullptr), L"WinMain", L"thr");
    closehandle_log(std::exchange(event, nullptr), L"WinMain", L"event");
    closehandle_log(std::exchange(window_ready, nullptr), L"WinMain", L"window_ready");
}
