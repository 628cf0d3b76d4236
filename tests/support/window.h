// Using the program's windows as a user would, whether they belong to kfw.exe or to the test's own process.
// Points are in client coordinates.
#pragma once

#include "app/loader.h"

#include <windows.h>

#include <cstdint>
#include <vector>

/// Waits for a visible top-level window of the process with that class. Fails the test when none comes.
[[nodiscard]] HWND window_await(DWORD process, const wchar_t *classname);

/// The same without waiting; null when there is none.
[[nodiscard]] HWND window_find(DWORD process, const wchar_t *classname);

/// Returns when the window has dealt with the click. What it posts in turn may still be on its way.
void window_click(HWND hwnd, POINT point, WPARAM keys = 0);

/// Posts the press and the release of a key while Ctrl is held.
void window_presswithctrl(HWND hwnd, WPARAM key);

/// Returns when the command is done.
void window_command(HWND hwnd, int command);

/// What the screen shows of a part of the window, row by row.
[[nodiscard]] std::vector<COLORREF> window_picture(HWND hwnd, RECT area);

/// Waits until the screen shows that colour at the point. False when it never does.
[[nodiscard]] bool window_awaitcolor(HWND hwnd, POINT point, COLORREF color);

/// Puts the mouse where it is over none of the program's windows.
void cursor_park();

/// The interface, on a thread of this process, over the list that `manager_cur` holds. The test shares the
/// rows with it, and so needs `sync` for them. The window is closed when this ends.
struct testgui_t {
    testgui_t();
    ~testgui_t();
    testgui_t(const testgui_t &) = delete;
    testgui_t &operator=(const testgui_t &) = delete;

    HANDLE thread;
};

/// Waits until every row stands in its place.
void testgui_settle();

/// Hands the bundle over as the loader would. It must outlive the window.
void testgui_handover(bundle_t *bundle);

/// A point in the body of a row of the list, once that stands still.
[[nodiscard]] POINT testgui_rowpoint(int32_t index);
