// From one list to the next: what the user selected and what was installed survives a rescan.
#pragma once

#include "manager/manager.h"

/// Builds and filters the list of a new matcher in the spare manager, carries the state of the shown list
/// over and makes it `manager_cur`. The old matcher is not needed after this. The caller lays the list out.
void manager_switch(matcher_t *matcher);

/// Copies the state of each old row to the new row that stands for the same thing, and has `install_item`
/// follow its row; it becomes 0 when the row is gone. A candidate's row that takes over from one without
/// a candidate keeps no tick, and is shown as the filter decided. Nothing is copied from a preview, or once
/// after a request for a fresh list has cleared RESCAN_KEEPSTATE.
void manager_update(manager_t *next, const manager_t *old);

/// Logs the device rows that are shown, under LOG_VERBOSE_MANAGER.
void manager_print(const manager_t *manager);
