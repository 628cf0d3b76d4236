// Installing or extracting the selected drivers, on a thread of its own.
#pragma once

#include "manager/manager.h"

#include <string>

/// Starts a run over the pending rows of the shown list, and sets `install_state` to INSTALL_RUNNING before
/// it returns. False, and nothing starts, while a run is going on or the list is a preview.
/// With INSTALLMODE_EXTRACT the drivers go into "drivers" under `destination`, which is opened at the end.
/// An installation that starts with the reboot checkbox ticked sets FLAG_AUTOINSTALL, so that the unattended
/// cycle ends it. Main thread only.
bool install_start(uint32_t mode, const std::wstring &destination = {});

/// The exit code of an installation in the form that DPInst gives it: 0x80000000 when any driver failed,
/// 0x40000000 when Windows must restart, 0x10000 times the drivers that failed and once those installed,
/// each count at most 255.
[[nodiscard]] uint32_t install_exitcode(uint32_t installed, uint32_t failed, bool restart);

/// Asks a run that is going on to stop.
void install_stop();

/// Stops a run and waits for its thread. For the main thread, before the bundles are freed.
void install_shutdown();

// For painting, with `sync` held: these bring the progress of the row being processed, and then that of
// FIXEDITEM_INSTALL, up to date.
void install_itemprogress(manager_t *manager);
void install_totalprogress(manager_t *manager);
