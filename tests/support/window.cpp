#include "support/window.h"

#include "foundation/text.h"
#include "foundation/thread.h"
#include "manager/manager.h"
#include "manager/viewport.h"
#include "support/workspace.h"
#include "ui/gui.h"
#include "ui/window.h"
#include "vault/themekeys.h"

#include <doctest/doctest.h>

#include <algorithm>

HWND window_find(DWORD process, const wchar_t *classname)
{
    HWND hwnd = nullptr;
    while ((hwnd = FindWindowExW(nullptr, hwnd, classname, nullptr))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == process && IsWindowVisible(hwnd))
            break;
    }
    return hwnd;
}

HWND window_await(DWORD process, const wchar_t *classname)
{
    HWND hwnd = nullptr;
    if (!wait_until([&] { return (hwnd = window_find(process, classname)) != nullptr; }))
        FAIL("no window of class ", text_narrow(classname), " has appeared");
    return hwnd;
}

void window_click(HWND hwnd, POINT point, WPARAM keys)
{
    // With the mouse elsewhere, any move that the system reports during the press would drag the window.
    POINT screen = point;
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageW(hwnd, WM_LBUTTONDOWN, keys | MK_LBUTTON, MAKELPARAM(point.x, point.y));
    SendMessageW(hwnd, WM_LBUTTONUP, keys, MAKELPARAM(point.x, point.y));
    cursor_park();
    SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
}

void window_presswithctrl(HWND hwnd, WPARAM key)
{
    PostMessageW(hwnd, WM_KEYDOWN, VK_CONTROL, 0);
    PostMessageW(hwnd, WM_KEYDOWN, key, 0);
    PostMessageW(hwnd, WM_KEYUP, key, 0);
    PostMessageW(hwnd, WM_KEYUP, VK_CONTROL, 0);
}

void window_command(HWND hwnd, int command)
{
    SendMessageW(hwnd, WM_COMMAND, command, 0);
}

std::vector<COLORREF> window_picture(HWND hwnd, RECT area)
{
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&area), 2);
    const int wx = area.right - area.left;
    const int wy = area.bottom - area.top;

    const HDC screen = GetDC(nullptr);
    const HDC copy = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, wx, wy);
    SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, wx, wy, screen, area.left, area.top, SRCCOPY);

    std::vector<COLORREF> pixels;
    for (int at = 0; at < wx * wy; at++)
        pixels.push_back(GetPixel(copy, at % wx, at / wx));
    DeleteDC(copy);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool window_awaitcolor(HWND hwnd, POINT point, COLORREF color)
{
    return wait_until([&] {
        return window_picture(hwnd, {point.x, point.y, point.x + 1, point.y + 1})[0] == color;
    });
}

void cursor_park()
{
    SetCursorPos(0, 0);
}

static unsigned __stdcall thread_gui(void * /*argument*/)
{
    gui(SW_SHOW);
    return 0;
}

testgui_t::testgui_t()
{
    cursor_park();
    thread = thread_start(thread_gui, nullptr);
    REQUIRE(window_await(GetCurrentProcessId(), CLASS_MAIN) == hMain);
    testgui_settle();
}

testgui_t::~testgui_t()
{
    if (HWND window = hMain) {
        SendMessageW(window, WM_CANCELMODE, 0, 0);
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    thread_join(thread, L"testgui_t", L"thread");
}

void testgui_settle()
{
    REQUIRE(wait_until([] {
        const lockguard_t guard(&sync);
        return std::ranges::all_of(manager_rows(manager_cur),
                                   [](const drvitem_t &row) { return row.curpos == row.targetpos; });
    }));
}

void testgui_handover(bundle_t *bundle)
{
    SendMessageW(hMain, WM_BUNDLEREADY, reinterpret_cast<WPARAM>(bundle), 0);
}

POINT testgui_rowpoint(int32_t index)
{
    testgui_settle();
    const lockguard_t guard(&sync);
    const int top = drvitem_gety(&manager_cur->items[index]) - theme_pixels(DRVITEM_DIST_Y0);
    return {field_wx * 3 / 4, top + theme_pixels(DRVITEM_WY) / 2};
}
