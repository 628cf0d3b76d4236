// The life of the process, from the options to the exit code.
#include "app/console.h"
#include "app/loader.h"
#include "app/settings.h"
#include "app/specialmodes.h"
#include "app/viruscheck.h"
#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/monitor.h"
#include "foundation/options.h"
#include "foundation/system.h"
#include "foundation/systemlibrary.h"
#include "install/install.h"
#include "inventory/sysinfo.h"
#include "manager/manager.h"
#include "ui/gui.h"
#include "vault/vault.h"

#include <windows.h>

/// An optional crash reporter, which hooks itself in when it is loaded. The process is elevated, so it is
/// taken from the program's own folder and nowhere else.
static HMODULE backtrace_load()
{
    // Without the folder the name would be taken from the root of the current drive.
    const std::wstring folder = path_parent(system_modulepath());
    if (folder.empty())
        return nullptr;
    const std::wstring path = path_join(folder, L"backtrace.dll");
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

/// A change in the driverpack folder is only logged: a copy in progress must not start load after load.
static void drp_callback(const wchar_t * /*name*/, int /*action*/, int /*user*/) {}

/// Reads the options and starts the log. False when a special mode has done the job of this run.
static bool app_start()
{
    settings_load(GetCommandLineW());
    if (runmode == RUNMODE_EXIT)
        return false;
    log_start(&log_dir_expanded);
    installedid_run();
    return runmode != RUNMODE_EXIT;
}

static void app_run(int show)
{
    console_reveal(expertmode && (flags & FLAG_SHOWCONSOLE));
    settings_print();
    mkdir_r(drp_dir);
    mkdir_r(index_dir);
    mkdir_r(output_dir);

    vault_init_all();
    bundle_t bundles[2];
    for (bundle_t &bundle : bundles)
        bundle_init(&bundle);
    for (manager_t &manager : managers)
        manager_init(&manager, &bundles[BUNDLE_FIRST_SHOWN].matcher);
    // So that the system panel has something to show during the first load.
    state_getsysinfo_fast(&bundles[BUNDLE_FIRST_SHOWN].state);

    const bool has_window = loader_haswindow();
    loader_start(bundles);
    monitor_t *drp_monitor = monitor_start(drp_dir, MONITOR_NAMES_AND_WRITES, true, drp_callback);
    viruscheck_start();
    viruscheck();

    if (has_window)
        gui(show);

    viruscheck_stop();
    monitor_stop(drp_monitor);
    install_shutdown();
    loader_shutdown();

    for (manager_t &manager : managers)
        manager_release(&manager);
    for (bundle_t &bundle : bundles)
        bundle_free(&bundle);
    vault_free_all();
    settings_save();

    timer_stop(&time_total);
    log_times();
    log_stop();
    console_reveal(true);
}

int WINAPI WinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, LPSTR /*lpCmdLine*/, int nShowCmd)
{
    systemlibrary_restrictsearch();
    console_init();
    timer_start(&time_total);
    timer_start(&time_startup);
    // A pulled stick is an error like any other, not a box that waits for somebody to close it.
    SetErrorMode(SEM_FAILCRITICALERRORS);

    HMODULE backtrace = backtrace_load();
    const scopeguard_t unload_backtrace([&] {
        if (backtrace)
            FreeLibrary(backtrace);
    });

    if (app_start())
        app_run(nShowCmd);
    else
        console_activate();
    return static_cast<int>(exitcode.load());
}
