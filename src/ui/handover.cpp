#include "ui/handover.h"

#include "app/viruscheck.h"
#include "foundation/folder.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "manager/carryover.h"
#include "manager/layout.h"
#include "manager/viewport.h"
#include "ui/autoinstall.h"
#include "ui/popup.h"
#include "ui/rowmenu.h"

#include <dbt.h>

#include <utility>

/// A load has been asked for since the last pass ended. One from before then cannot show all that it did.
static bool pass_rescanned;

void handover_run(bundle_t *bundle)
{
    rowmenu_cancel();

    log_con("{Sync");
    {
        const lockguard_t guard(&sync);
        log_con("...\n");
        manager_switch(&bundle->matcher);
        viruscheck();
        manager_layout(manager_cur);
        log_con("}Sync\n");
    }
    redrawmainwnd();
    popup_redraw();

    // Every pass asks for a load when it ends, so a hand-over that comes too early for it can be let go by.
    const installstate_t state = install_state;
    const bool rescanned = std::exchange(pass_rescanned, false);
    if (state == INSTALL_IDLE || (state == INSTALL_FINISHED && rescanned))
        autoinstall_step();
}

void handover_request(WPARAM event, LPARAM data)
{
    const installstate_t state = install_state;
    if (state == INSTALL_RUNNING)
        return;
    log_con("WM_DEVICECHANGE(%x,%x)\n", static_cast<unsigned>(event), static_cast<unsigned>(data));

    // New drivers make Windows report devices. If that wiped the results between two passes, the drivers
    // that failed would be tried again for ever.
    const bool between_passes = state == INSTALL_FINISHED && (flags & FLAG_AUTOINSTALL);
    if (data < RESCAN_FRESH || (between_passes && event != DBT_DEVNODES_CHANGED))
        install_mode |= RESCAN_KEEPSTATE;
    else
        install_mode &= ~RESCAN_KEEPSTATE;

    pass_rescanned = state == INSTALL_FINISHED;
    loader_request();
}

void handover_drop(HDROP drop)
{
    constexpr UINT COUNT_FILES = 0xFFFFFFFF;
    const scopeguard_t finish([&] { DragFinish(drop); });
    if (DragQueryFileW(drop, COUNT_FILES, nullptr, 0) != 1)
        return;

    wchar_t path[TEXT_MAX + 1] = {};
    DragQueryFileW(drop, 0, path, std::size(path));
    if (folder_exists(path))
        handover_usefolder(path);
    else if (text_contains_nocase(path, L".snp"))
        handover_usesnapshot(path);
}

void handover_usesnapshot(const std::wstring &path)
{
    const lockguard_t guard(&sync);
    state_file = path;
    runmode = RUNMODE_SNAPSHOT;
    viewport_rescan(RESCAN_FRESH);
}

void handover_usethiscomputer()
{
    runmode = RUNMODE_LIVE;
    viewport_rescan(RESCAN_FRESH);
}

void handover_usefolder(const std::wstring &folder)
{
    const lockguard_t guard(&sync);
    drpext_dir = folder;
    viewport_rescan(RESCAN_FRESH);
}
