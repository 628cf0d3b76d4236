// The list window: it scrolls the rows, and turns the mouse over them into selections, popups and menus.
#pragma once

#include <windows.h>

LRESULT CALLBACK wndproc_field(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
