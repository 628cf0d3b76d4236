// A press of a mouse button on the main window or the list, which becomes a click, moves the main window or
// scrolls the list. Points are in the client coordinates of the window that was pressed.
#pragma once

#include <windows.h>

/// For the left button. It scrolls when the main window is maximized, since that cannot be moved.
void drag_press(HWND hwnd, POINT point);

/// For the middle button on the list.
void drag_pressscroll(HWND hwnd, POINT point);

/// For every mouse move. Moves the main window along; returns by how many pixels the list is to scroll.
int drag_move(POINT point);

/// For the release of any button, and for WM_CANCELMODE. True when that completes a click.
bool drag_release(UINT message);
