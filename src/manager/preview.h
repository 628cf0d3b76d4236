// The theme preview: a list that shows every style of row.
#pragma once

#include "manager/manager.h"

/// Turns the rows, and the matcher records behind them, into samples. Nothing is installed from such a list
/// or carried over from it. Does nothing unless the installer is idle. The caller lays the list out.
void manager_testitems(manager_t *manager);

/// Takes back the sample `drpext_dir` of a preview, so that no load searches it.
void manager_droppreviewfolder(const manager_t *manager);
