// The context menu of a row, and its commands. Nobody holds `sync` for these.
#pragma once

#include <windows.h>

#include <cstdint>

/// Shows the menu of a device row or of the restore point; other rows have none.
void contextmenu_item(int32_t index, POINT point);

/// Carries a command out on the row that the menu was last opened on. Ignores any other command.
void rowmenu_run(int command);

/// For before the list is replaced, when the row's index is about to mean another: closes an open menu, and
/// makes a command that is still on its way do nothing.
void rowmenu_cancel();
