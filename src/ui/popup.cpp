#include "ui/popup.h"

#include "manager/viewport.h"
#include "ui/draw.h"
#include "ui/popupcompare.h"
#include "ui/popupinfo.h"
#include "ui/popuptable.h"
#include "ui/window.h"
#include "vault/vault.h"

#include <algorithm>

// The popup stands below the cursor and to its right, or above it when there is no room.
constexpr int CURSOR_GAP_RIGHT = 10;
constexpr int CURSOR_GAP_BELOW = 20;
constexpr int CURSOR_GAP_ABOVE = 10;
constexpr int SCREEN_MARGIN = 5;

/// More than a screen shows. Long texts and a theme's margins could ask for a bitmap of gigabytes.
constexpr LONG POPUP_SIZE_LIMIT = 4096;

static popupkind_t popup_kind = POPUP_NONE;
static int popup_id = NO_SUBJECT;
static SIZE popup_size = {1, 1};
static int popup_hscroll;
static HWND popup_tracked;

void popup_create(HWND owner)
{
    hPopup =
        CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST, CLASS_POPUP,
                        L"", WS_POPUP, 0, 0, 0, 0, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
}

/// Only painting tells what size the content needs. The window under the mouse then places the popup again.
static void popup_resize(SIZE needed)
{
    const SIZE size = {std::clamp(needed.cx, 1L, POPUP_SIZE_LIMIT),
                       std::clamp(needed.cy, 1L, POPUP_SIZE_LIMIT)};
    if (size.cx == popup_size.cx && size.cy == popup_size.cy)
        return;
    popup_size = size;
    cursor_nudge();
}

static POINT popup_place(POINT cursor)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT &work = monitor.rcWork;

    const LONG x = std::min(cursor.x + CURSOR_GAP_RIGHT, work.right - SCREEN_MARGIN - popup_size.cx);
    LONG y = cursor.y + CURSOR_GAP_BELOW;
    if (y + popup_size.cy > work.bottom)
        y = cursor.y - CURSOR_GAP_ABOVE - popup_size.cy;

    // A monitor may lie to the left of the primary one or above it, where coordinates are negative.
    return {std::max(x, monitor.rcMonitor.left + SCREEN_MARGIN + CURSOR_GAP_RIGHT),
            std::max(y, monitor.rcMonitor.top + SCREEN_MARGIN + CURSOR_GAP_BELOW)};
}

// A hint needs a text, and the popups of a row need a row.
static bool popup_hassubject(int subject, popupkind_t kind)
{
    switch (kind) {
    case POPUP_NONE: return false;
    case POPUP_TEXT: return subject > STR_EMPTY_H && *lang_text(subject);
    case POPUP_DRVCMP:
    case POPUP_DRVLIST: return subject >= 0;
    default: return true;
    }
}

void popup_show(int subject, popupkind_t kind, POINT point, HWND tracked)
{
    TRACKMOUSEEVENT leave = {sizeof leave, TME_LEAVE, tracked, 0};
    TrackMouseEvent(&leave);
    popup_tracked = tracked;

    if (!popup_hassubject(subject, kind)) {
        popup_hide();
        popup_id = subject;
        return;
    }

    const bool changed = subject != popup_id || kind != popup_kind;
    popup_id = subject;
    popup_kind = kind;

    ClientToScreen(tracked, &point);
    const POINT corner = popup_place(point);
    MoveWindow(hPopup, corner.x, corner.y, popup_size.cx, popup_size.cy, TRUE);
    if (changed)
        popup_redraw();
    ShowWindow(hPopup, SW_SHOWNOACTIVATE);
}

void popup_hide()
{
    popup_id = NO_SUBJECT;
    popup_kind = POPUP_NONE;
    ShowWindow(hPopup, SW_HIDE);
}

void popup_leave(HWND left)
{
    // The message may come after the next window has shown its own popup.
    if (left == popup_tracked)
        popup_hide();
}

void popup_redraw()
{
    if (hPopup)
        InvalidateRect(hPopup, nullptr, FALSE);
}

void popup_scroll(int pixels)
{
    popup_hscroll = std::min(popup_hscroll + pixels, 0);
    popup_redraw();
}

static void popup_drawhint(HDC hdc, SIZE client)
{
    RECT inside = {0, 0, client.cx, client.cy};
    InflateRect(&inside, -theme_pixels(POPUP_OFSX), -theme_pixels(POPUP_OFSY));
    SetTextColor(hdc, theme_number(POPUP_TEXT_COLOR));
    DrawTextW(hdc, lang_text(popup_id), -1, &inside, DT_WORDBREAK);
}

/// A hint is measured before it is shown, so that it never appears at the size of the last popup.
static void popup_sizehint(HWND hwnd, WINDOWPOS *position)
{
    RECT text = {0, 0, std::max(theme_pixels(POPUP_WX), 1), 0};
    const HDC hdc = GetDC(hwnd);
    const HGDIOBJ oldfont = SelectObject(hdc, hFont);
    DrawTextW(hdc, lang_text(popup_id), -1, &text, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(hdc, oldfont);
    ReleaseDC(hwnd, hdc);

    AdjustWindowRectEx(&text, WS_POPUPWINDOW | WS_VISIBLE, FALSE, 0);
    popup_resize({text.right + 2 * theme_pixels(POPUP_OFSX), text.bottom + 2 * theme_pixels(POPUP_OFSY)});
    position->cx = popup_size.cx;
    position->cy = popup_size.cy;
}

static void popup_paint(HDC hdc, SIZE client)
{
    box_draw(hdc, 0, 0, client.cx, client.cy, BOX_POPUP);

    // The list may have been replaced by a shorter one since the popup was asked for.
    const bool has_row = manager_getdevicerow(manager_cur, popup_id) != nullptr;
    if (popup_kind == POPUP_TEXT)
        popup_drawhint(hdc, client);
    else if (popup_kind == POPUP_SYSINFO)
        popup_resize(popup_sysinfo(manager_cur->matcher->state, hdc));
    else if (popup_kind == POPUP_ABOUT)
        popup_resize(popup_about(hdc));
    else if (popup_kind == POPUP_DRVCMP && has_row)
        popup_resize(popup_drvcmp(manager_cur, popup_id, hdc, client));
    else if (popup_kind == POPUP_DRVLIST && has_row) {
        RECT frame = {};
        GetWindowRect(hPopup, &frame);
        popup_resize(popup_drvlist(manager_cur, popup_id, hdc, frame, popup_hscroll));
    }
}

static void popup_ondestroy()
{
    popup_kind = POPUP_NONE;
    hPopup = nullptr;
    canvas_free(&canvas_popup);
}

static bool popup_handle(HWND hwnd, UINT message, WPARAM /*wparam*/, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE: canvas_init(&canvas_popup); break;
    case WM_DESTROY: popup_ondestroy(); break;
    case WM_SIZE: popup_redraw(); break;
    case WM_PAINT: window_paint(hwnd, &canvas_popup, popup_paint); break;
    case WM_WINDOWPOSCHANGING:
        if (popup_kind == POPUP_TEXT)
            popup_sizehint(hwnd, reinterpret_cast<WINDOWPOS *>(lparam));
        break;
    default: return false;
    }
    return true;
}

LRESULT CALLBACK wndproc_popup(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return window_dispatch(popup_handle, nullptr, hwnd, message, wparam, lparam);
}
