// What the main window, the list and the popup have in common. Main thread only, like all of ui/.
#pragma once

#include "ui/canvas.h"

#include <windows.h>

#include <string_view>

constexpr wchar_t CLASS_MAIN[] = L"classMain";
constexpr wchar_t CLASS_POPUP[] = L"classPopup";
constexpr wchar_t CLASS_FIELD[] = L"classField";

/// The font of every text; null when it could not be made.
inline HFONT hFont;

// Kept by the message loop, whichever window has the focus.
inline bool ctrl_down;
inline bool space_down;

/// Whatever is selected, set or clipped in a device context is taken back when the scope ends.
struct [[nodiscard]] dcguard_t {
    explicit dcguard_t(HDC saved) : hdc(saved), level(SaveDC(saved)) {}
    dcguard_t(const dcguard_t &) = delete;
    dcguard_t &operator=(const dcguard_t &) = delete;
    ~dcguard_t() { RestoreDC(hdc, level); }

    HDC hdc;
    int level;
};

/// True when the message is dealt with, and is to be answered with 0.
using messagehandler_t = bool (*)(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

/// Gives a message to the handler, and to Windows when that declines. No background is ever erased.
/// Under LOG_VERBOSE_LAGCOUNTER a slow message is logged with `tag`, unless that is null.
LRESULT window_dispatch(messagehandler_t handler, const wchar_t *tag, HWND hwnd, UINT message, WPARAM wparam,
                        LPARAM lparam);

/// Answers WM_PAINT. The painter gets the canvas with `hFont` selected and the client size, and runs under
/// `sync`.
void window_paint(HWND hwnd, canvas_t *canvas, void (*painter)(HDC hdc, SIZE client));

/// A visible child without a size.
[[nodiscard]] HWND childwnd_create(const wchar_t *classname, HWND parent, int id, DWORD style);

/// The point of a mouse message, or the size of WM_SIZE.
[[nodiscard]] POINT message_point(LPARAM lparam);

/// In the window's client coordinates.
[[nodiscard]] POINT cursor_get(HWND hwnd);

/// Moves the cursor by a pixel and back, so that the window under it chooses and places its popup again.
void cursor_nudge();

void drawtext(HDC hdc, int x, int y, COLORREF color, std::wstring_view text);
