// The main window: its life, its layout and its background with the panels on it.
#pragma once

#include <windows.h>

LRESULT CALLBACK wndproc_main(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

/// The frame that the theme asks for, held to the smallest that dragging leaves the window.
[[nodiscard]] SIZE mainwnd_themeframe();
