#include "ui/field.h"

#include "foundation/options.h"
#include "install/install.h"
#include "manager/layout.h"
#include "manager/selection.h"
#include "manager/viewport.h"
#include "ui/classicons.h"
#include "ui/commands.h"
#include "ui/drag.h"
#include "ui/handover.h"
#include "ui/popup.h"
#include "ui/rowdraw.h"
#include "ui/rowmenu.h"
#include "ui/window.h"
#include "vault/vault.h"

#include <utility>

constexpr int SCROLL_LINE = 35;
constexpr hit_t NO_HIT = {HIT_OUTSIDE, ZONE_NONE};

static hit_t hover = NO_HIT;

/// Of the rows as they were last painted.
static int content_wy;

static hit_t field_hittest(POINT point)
{
    const lockguard_t guard(&sync);
    return manager_hittest(manager_cur, point.x, point.y, getscrollpos());
}

static void field_ondestroy()
{
    canvas_free(&canvas_field);
    classicons_free();
}

static void field_onsize(HWND hwnd, int client_wx)
{
    // The rows keep their width when the scroll bar comes or goes.
    field_wx = client_wx - (field_fits ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    InvalidateRect(hwnd, nullptr, FALSE);
}

static void field_paint(HDC hdc, SIZE client)
{
    BitBlt(hdc, 0, 0, client.cx, client.cy, canvas_main.memdc, mainwnd_getx(theme_pixels(DRVLIST_OFSX)),
           mainwnd_gety(theme_pixels(DRVLIST_OFSY)), SRCCOPY);
    install_itemprogress(manager_cur);
    install_totalprogress(manager_cur);
    content_wy = manager_draw(manager_cur, hdc, client, getscrollpos(), field_hittest(cursor_get(hField)));
}

static void field_onpaint(HWND hwnd)
{
    const int scroll = getscrollpos();
    window_paint(hwnd, &canvas_field, field_paint);

    // A list that has become shorter takes the scroll position with it.
    setscrollrange(content_wy);
    if (getscrollpos() != scroll)
        redrawfield();
}

static void field_scrollby(int pixels)
{
    if (pixels == 0)
        return;
    setscrollpos(getscrollpos() + pixels);
    redrawfield();
}

static void field_onscroll(HWND hwnd, int request)
{
    SCROLLINFO bar = {};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_ALL;
    GetScrollInfo(hwnd, SB_VERT, &bar);

    const auto page = static_cast<int>(bar.nPage);
    switch (request) {
    case SB_LINEUP: field_scrollby(-SCROLL_LINE); break;
    case SB_LINEDOWN: field_scrollby(SCROLL_LINE); break;
    case SB_PAGEUP: field_scrollby(-page); break;
    case SB_PAGEDOWN: field_scrollby(page); break;
    case SB_THUMBTRACK: field_scrollby(bar.nTrackPos - bar.nPos); break;
    default: break;
    }
}

static void field_clickrow(hit_t hit)
{
    const lockguard_t guard(&sync);
    if (hit.index == FIXEDITEM_SNAPSHOT)
        handover_usethiscomputer();
    else if (hit.index == FIXEDITEM_DRPEXT)
        handover_usefolder(L"");
    else if (hit.index == FIXEDITEM_INSTALL && install_state == INSTALL_IDLE)
        manager_closeinstall(manager_cur);
    else if (hit.index == FIXEDITEM_INSTALL)
        install_stop();
    else if (hit.zone == ZONE_EXPANDER)
        manager_expand(manager_cur, hit.index);
    else
        manager_toggle(manager_cur, hit.index);
    redrawfield();
}

static void field_onclick(POINT point, bool shift)
{
    const hit_t hit = field_hittest(point);
    rowmenu_aim(hit.index);
    if (hit.index < 0)
        return;

    field_clickrow(hit);
    if (shift && hit.zone != ZONE_EXPANDER)
        command_run(CMD_INSTALL, 0);
}

static void field_onrightpress(POINT point)
{
    const hit_t hit = field_hittest(point);
    rowmenu_aim(hit.index);
    if (hit.zone == ZONE_BODY)
        contextmenu_item(point);
}

static langkey_t field_gethint(hit_t hit)
{
    switch (hit.index) {
    case FIXEDITEM_VIRUS_AUTORUN: return STR_VIRUS_AUTORUN_H;
    case FIXEDITEM_VIRUS_RECYCLER: return STR_VIRUS_RECYCLER_H;
    case FIXEDITEM_VIRUS_HIDDEN: return STR_VIRUS_HIDDEN_H;
    case FIXEDITEM_RESTOREPOINT: return STR_RESTOREPOINT_H;
    case FIXEDITEM_INSTALL:
        if (install_state == INSTALL_IDLE)
            return STR_EMPTY;
        return install_mode & INSTALLMODE_INSTALL ? STR_HINT_STOPINST : STR_HINT_STOPEXTR;
    default: return STR_EMPTY;
    }
}

static void field_sethover(hit_t hit)
{
    if (std::exchange(hover, hit) != hit)
        redrawfield();
}

static void field_onmove(HWND hwnd, POINT point)
{
    field_scrollby(drag_move(point));

    const hit_t hit = field_hittest(point);
    const bool on_device = hit.index >= FIXEDITEM_COUNT && hit.zone == ZONE_BODY;
    if (on_device && (space_down || ctrl_down || expertmode))
        popup_show(hit.index, space_down ? POPUP_DRVLIST : POPUP_DRVCMP, point, hwnd);
    else
        popup_show(on_device ? STR_HINT_DRIVER : field_gethint(hit), POPUP_TEXT, point, hwnd);
    field_sethover(hit);
}

static void field_onleave(HWND hwnd)
{
    popup_leave(hwnd);
    field_sethover(NO_HIT);
}

static bool field_handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    const POINT point = message_point(lparam);
    switch (message) {
    case WM_CREATE: canvas_init(&canvas_field); break;
    case WM_DESTROY: field_ondestroy(); break;
    case WM_SIZE: field_onsize(hwnd, point.x); break;
    case WM_PAINT: field_onpaint(hwnd); break;
    case WM_ACTIVATE: redrawfield(); break;
    case WM_VSCROLL: field_onscroll(hwnd, LOWORD(wparam)); break;
    case WM_LBUTTONDOWN: drag_press(hwnd, point); break;
    case WM_MBUTTONDOWN: drag_pressscroll(hwnd, point); break;
    case WM_RBUTTONDOWN: field_onrightpress(point); break;
    case WM_LBUTTONUP:
        if (drag_release(message))
            field_onclick(point, wparam & MK_SHIFT);
        break;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_CANCELMODE: drag_release(message); return false;
    case WM_MOUSEMOVE: field_onmove(hwnd, point); break;
    case WM_MOUSELEAVE: field_onleave(hwnd); break;
    default: return false;
    }
    return true;
}

LRESULT CALLBACK wndproc_field(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return window_dispatch(field_handle, L"List", hwnd, message, wparam, lparam);
}
