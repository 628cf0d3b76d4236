/*
 * Plumbing shared by the windows: it passes messages to a handler and times them, paints through
 * an off-screen canvas, and wraps small tasks around child windows, cursor and text. Painting
 * takes `sync` itself, so a painter runs with the lock held.
 */
#include "ui/window.h"

#include "foundation/log.h"
#include "manager/manager.h"

#include <windowsx.h>

constexpr int64_t LAG_LIMIT_MS = 20;

static void gui_laglog(const wchar_t *tag, bool handled, UINT message, DWORD start)
{
    const int64_t elapsed = int64_t{GetTickCount()} - start;
    // The "D" marks a message that went to DefWindowProcW.
    if (tag && elapsed > LAG_LIMIT_MS && (verbose & LOG_VERBOSE_LAGCOUNTER))
        log_con("GUI lag in %ws%s[%X]: %ld\n", tag, handled ? "" : "D", message, static_cast<long>(elapsed));
}

LRESULT window_dispatch(messagehandler_t handler, const wchar_t *tag, HWND hwnd, UINT message, WPARAM wparam,
                        LPARAM lparam)
{
    // Claims the background as erased, which avoids flicker because window_paint draws the whole
    // client area.
    if (message == WM_ERASEBKGND)
        return TRUE;

    const DWORD start = GetTickCount();
    const bool handled = handler(hwnd, message, wparam, lparam);
    // A handled message always yields 0; a handler cannot return another result.
    const LRESULT result = handled ? 0 : DefWindowProcW(hwnd, message, wparam, lparam);
    gui_laglog(tag, handled, message, start);
    return result;
}

void window_paint(HWND hwnd, canvas_t *canvas, void (*painter)(HDC hdc, SIZE client))
{
    RECT client = {};
    GetClientRect(hwnd, &client);
    canvas_begin(canvas, hwnd, client.right, client.bottom);
    {
        // A font that stayed selected in the canvas could not be deleted when the theme is reloaded.
        const dcguard_t restore(canvas->memdc);
        SelectObject(canvas->memdc, hFont);
        const lockguard_t guard(&sync);
        painter(canvas->memdc, {client.right, client.bottom});
    }
    canvas_end(canvas);
}

HWND childwnd_create(const wchar_t *classname, HWND parent, int id, DWORD style)
{
    // For a child window the menu parameter carries its ID. The size stays zero until the window
    // is placed.
    return CreateWindowExW(0, classname, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
}

POINT message_point(LPARAM lparam)
{
    // These macros keep the sign: 0xFFFF is -1, as on a monitor left of the primary one.
    return {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
}

POINT cursor_get(HWND hwnd)
{
    POINT point = {};
    GetCursorPos(&point);
    ScreenToClient(hwnd, &point);
    return point;
}

void cursor_nudge()
{
    POINT point;
    if (!GetCursorPos(&point))
        return;
    // Moves one pixel and back, so the window under the pointer gets fresh mouse messages.
    SetCursorPos(point.x + 1, point.y);
    SetCursorPos(point.x, point.y);
}

void drawtext(HDC hdc, int x, int y, COLORREF color, std::wstring_view text)
{
    if (text.empty())
        return;
    SetTextColor(hdc, color);
    TextOutW(hdc, x, y, text.data(), static_cast<int>(text.size()));
}
