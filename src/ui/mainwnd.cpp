#include "ui/mainwnd.h"

#include "foundation/options.h"
#include "install/install.h"
#include "manager/layout.h"
#include "manager/selection.h"
#include "manager/viewport.h"
#include "ui/animation.h"
#include "ui/commands.h"
#include "ui/draw.h"
#include "ui/handover.h"
#include "ui/maininput.h"
#include "ui/paneldraw.h"
#include "ui/popup.h"
#include "ui/selectors.h"
#include "ui/window.h"
#include "vault/vault.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>

/// What stays free on every side of a window that was too large for the screen.
constexpr int WORKAREA_MARGIN = 10;

/// The size or the theme has changed since the last paint.
static bool background_stale;

static void mainwnd_oncreate(HWND hwnd)
{
    canvas_init(&canvas_main);
    hField = childwnd_create(CLASS_FIELD, hwnd, 0, WS_VSCROLL);
    popup_create(hwnd);
    selectors_create(hwnd);
    vault_startmonitors();
    DragAcceptFiles(hwnd, TRUE);

    {
        const lockguard_t guard(&sync);
        manager_populate(manager_cur);
        manager_filter(manager_cur, filters);
        manager_layout(manager_cur);
    }

    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const SIZE frame = mainwnd_themeframe();
    MoveWindow(hwnd, (desktop.right - frame.cx) / 2, (desktop.bottom - frame.cy) / 2, frame.cx, frame.cy,
               TRUE);
}

static void mainwnd_ondestroy(HWND hwnd)
{
    install_stop();
    animation_stop(hwnd);
    hMain = nullptr;
    hField = nullptr;
    selectors_free();
    vault_stopmonitors();
    canvas_free(&canvas_main);
    PostQuitMessage(0);
}

static void mainwnd_onsize(HWND hwnd, POINT client)
{
    SetLayeredWindowAttributes(hwnd, 0, LOBYTE(theme_number(MAINWND_TRANSPARENCY)), LWA_ALPHA);
    SetLayeredWindowAttributes(hPopup, 0, LOBYTE(theme_number(POPUP_TRANSPARENCY)), LWA_ALPHA);

    mainwnd_wx = client.x;
    mainwnd_wy = client.y;
    background_stale = true;

    const int x = theme_pixels(DRVLIST_OFSX);
    const int y = theme_pixels(DRVLIST_OFSY);
    MoveWindow(hField, mainwnd_getx(x), mainwnd_gety(y), mainwnd_getwx(theme_pixels(DRVLIST_WX), x),
               mainwnd_getwy(theme_pixels(DRVLIST_WY), y), TRUE);
    selectors_place();

    const lockguard_t guard(&sync);
    manager_layout(manager_cur);
    redrawmainwnd();
}

/// Holds the frame to the theme's minimum by moving the edge that is being dragged.
static void mainwnd_onsizing(WPARAM edge, RECT *frame)
{
    if (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT)
        return;

    const int wx = theme_pixels(MAINWND_MINX);
    if (frame->right - frame->left < wx) {
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
            frame->left = frame->right - wx;
        else
            frame->right = frame->left + wx;
    }

    const int wy = theme_pixels(MAINWND_MINY);
    if (frame->bottom - frame->top < wy) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
            frame->top = frame->bottom - wy;
        else
            frame->bottom = frame->top + wy;
    }
}

static void mainwnd_onposchanging(HWND hwnd, WINDOWPOS *position)
{
    // The border of a maximized window is meant to lie outside the work area.
    RECT work;
    if ((position->flags & SWP_NOSIZE) || IsZoomed(hwnd) ||
        !SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return;
    if (position->cx <= work.right && position->cy <= work.bottom)
        return;

    position->x = WORKAREA_MARGIN;
    position->y = WORKAREA_MARGIN;
    position->cx = work.right - 2 * WORKAREA_MARGIN;
    position->cy = work.bottom - 2 * WORKAREA_MARGIN;
}

static void mainwnd_paint(HDC hdc, SIZE client)
{
    // The list takes its background from this canvas, from a part that no paint rectangle need include.
    if (std::exchange(background_stale, false)) {
        SelectClipRgn(hdc, nullptr);
        redrawfield();
    }
    box_draw(hdc, 0, 0, client.cx + 1, client.cy + 1, BOX_MAINWND);
    panels_draw(hdc, manager_cur, cursor_get(hMain));
}

static bool mainwnd_handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE: mainwnd_oncreate(hwnd); break;
    case WM_DESTROY: mainwnd_ondestroy(hwnd); break;
    case WM_SIZE: mainwnd_onsize(hwnd, message_point(lparam)); break;
    case WM_SIZING: mainwnd_onsizing(wparam, reinterpret_cast<RECT *>(lparam)); break;
    case WM_WINDOWPOSCHANGING: mainwnd_onposchanging(hwnd, reinterpret_cast<WINDOWPOS *>(lparam)); break;
    case WM_PAINT: window_paint(hwnd, &canvas_main, mainwnd_paint); break;
    case WM_STARTANIMATION: animation_start(hwnd); break;
    case WM_TIMER: animation_step(hwnd); break;
    case WM_COMMAND: command_run(LOWORD(wparam), HIWORD(wparam)); break;
    case WM_BUNDLEREADY: handover_run(reinterpret_cast<bundle_t *>(wparam)); break;
    case WM_DEVICECHANGE: handover_request(wparam, lparam); break;
    case WM_DROPFILES: handover_drop(reinterpret_cast<HDROP>(wparam)); break;
    case WM_UPDATELANG: lang_reload(); break;
    case WM_UPDATETHEME: theme_reload(); break;
    default: return maininput_handle(hwnd, message, wparam, lparam);
    }
    return true;
}

SIZE mainwnd_themeframe()
{
    // Dragging stops at the theme's least size, and at the least that WM_GETMINMAXINFO gives, which this
    // window leaves as Windows has it. Nothing else holds a size: WM_WINDOWPOSCHANGING is answered here.
    return {
        std::max({theme_pixels(MAINWND_WX), theme_pixels(MAINWND_MINX), GetSystemMetrics(SM_CXMINTRACK)}),
        std::max({theme_pixels(MAINWND_WY), theme_pixels(MAINWND_MINY), GetSystemMetrics(SM_CYMINTRACK)})};
}

LRESULT CALLBACK wndproc_main(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_SYSKEYDOWN)
        return wparam == VK_MENU ? 0 : DefWindowProcW(hwnd, message, wparam, lparam);
    return window_dispatch(mainwnd_handle, L"Main", hwnd, message, wparam, lparam);
}
