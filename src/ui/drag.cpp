#include "ui/drag.h"

#include "manager/viewport.h"

#include <cstdlib>
#include <utility>

/// How far the mouse may stray during a click.
constexpr int CLICK_TOLERANCE = 2;

enum dragstate_t {
    DRAG_IDLE,
    DRAG_PRESSED,
    DRAG_MOVING,
    DRAG_SCROLLING,
};

static dragstate_t drag_state = DRAG_IDLE;
static POINT drag_point;

void drag_press(HWND hwnd, POINT point)
{
    SetFocus(hMain);
    drag_point = point;
    drag_state = IsZoomed(hMain) ? DRAG_SCROLLING : DRAG_PRESSED;
    if (drag_state == DRAG_PRESSED)
        SetCapture(hwnd);
}

void drag_pressscroll(HWND hwnd, POINT point)
{
    drag_point = point;
    drag_state = DRAG_SCROLLING;
    SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
    SetCapture(hwnd);
}

int drag_move(POINT point)
{
    const int dx = point.x - drag_point.x;
    const int dy = point.y - drag_point.y;
    if (drag_state == DRAG_SCROLLING) {
        drag_point = point;
        return -dy;
    }

    if (drag_state == DRAG_PRESSED && (std::abs(dx) > CLICK_TOLERANCE || std::abs(dy) > CLICK_TOLERANCE))
        drag_state = DRAG_MOVING;

    // The window follows the mouse, which brings the pressed point back under it.
    RECT frame;
    if (drag_state == DRAG_MOVING && GetWindowRect(hMain, &frame))
        SetWindowPos(hMain, nullptr, frame.left + dx, frame.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

bool drag_release(UINT message)
{
    const dragstate_t ended = std::exchange(drag_state, DRAG_IDLE);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    ReleaseCapture();
    return message == WM_LBUTTONUP && (ended == DRAG_PRESSED || ended == DRAG_SCROLLING);
}
