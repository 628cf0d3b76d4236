// Popup menus, and those of the panels. A menu runs a message loop, so nobody holds `sync` to show one.
// Points are in the client coordinates of the window that was clicked.
#pragma once

#include <windows.h>

/// `state` is MF_CHECKED, MF_GRAYED or 0.
void menu_add(HMENU menu, int command, const wchar_t *label, UINT state = 0);
void menu_addseparator(HMENU menu);

/// Returns the new submenu, which belongs to `menu`.
[[nodiscard]] HMENU menu_addsubmenu(HMENU menu, const wchar_t *label);

[[nodiscard]] inline UINT menu_checkif(bool checked)
{
    return checked ? MF_CHECKED : 0;
}

/// Shows the menu and then destroys it. The user's choice reaches the main window later, as WM_COMMAND.
void menu_show(HMENU menu, HWND clicked, POINT point);

/// Emulation, the device manager, and the switches for a dry run.
void contextmenu_sys(POINT point);

void linksmenu_show(POINT point);
