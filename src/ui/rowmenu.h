// The context menu of a row, and its commands. Nobody holds `sync` for these.
#pragma once

#include <windows.h>

#include <cstdint>

/// Names the row that the menu and its commands are about: the one last clicked, with either button.
/// A negative index names none. An open menu keeps its row.
void rowmenu_aim(int32_t index);

/// Shows the menu of that row, if it is a device row or the restore point.
void contextmenu_item(POINT point);

/// Carries a command out on that row. Ignores any other command.
void rowmenu_run(int command);

/// For before the list is replaced, when the row's index is about to mean another: closes an open menu, and
/// makes a command that is still on its way do nothing.
void rowmenu_cancel();
