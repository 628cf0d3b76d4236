// The mouse and the keyboard on the main window: the panels' hints and clicks, the wheel and the hot keys.
#pragma once

#include <windows.h>

/// A messagehandler_t.
bool maininput_handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
