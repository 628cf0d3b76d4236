#include "ui/maininput.h"

#include "app/console.h"
#include "foundation/options.h"
#include "install/autoclicker.h"
#include "manager/layout.h"
#include "manager/preview.h"
#include "manager/viewport.h"
#include "ui/commands.h"
#include "ui/drag.h"
#include "ui/launch.h"
#include "ui/menus.h"
#include "ui/panels.h"
#include "ui/popup.h"
#include "ui/window.h"

#include <optional>

/// Of the wheel's rotation, for one pixel of the candidate table.
constexpr int WHEEL_PER_PIXEL = 5;

static std::optional<panelhit_t> panel_hover;

static void command_post(HWND hwnd, int command)
{
    PostMessageW(hwnd, WM_COMMAND, command, 0);
}

static bool panel_isabout(panelid_t panel)
{
    return panel == PANELID_VERSION || panel == PANELID_ABOUT;
}

static void maininput_sethover(std::optional<panelhit_t> hit)
{
    if (hit == panel_hover)
        return;
    if (panel_hover)
        panel_redraw(panel_hover->panel);
    if (hit)
        panel_redraw(hit->panel);
    panel_hover = hit;
}

static void maininput_onmove(HWND hwnd, POINT point)
{
    drag_move(point);

    const std::optional<panelhit_t> hit = panels_hitscan(point);
    if (!hit)
        popup_show(NO_SUBJECT, POPUP_NONE, point, hwnd);
    else if (panel_isabout(hit->panel))
        popup_show(NO_SUBJECT, POPUP_ABOUT, point, hwnd);
    else if (hit->panel == PANELID_SYSTEM)
        popup_show(NO_SUBJECT, POPUP_SYSINFO, point, hwnd);
    else
        popup_show(hit->item->str + 1, POPUP_TEXT, point, hwnd);
    maininput_sethover(hit);
}

static void maininput_onleave(HWND hwnd)
{
    popup_leave(hwnd);
    maininput_sethover(std::nullopt);
}

static void maininput_onclick(HWND hwnd, POINT point)
{
    const std::optional<panelhit_t> hit = panels_hitscan(point);
    if (!hit)
        return;

    if (hit->item->type == PANELITEM_CHECKBOX) {
        const lockguard_t guard(&sync);
        checkbox_flip(manager_cur, hit->item->action);
    }

    if (hit->panel == PANELID_SYSTEM)
        launch_devicemanager();
    else if (panel_isabout(hit->panel))
        linksmenu_show(point);
    else if (hit->item->action == CMD_EXPERT)
        console_reveal(expertmode && ctrl_down);
    else
        command_post(hwnd, hit->item->action);
}

static void maininput_onrightpress(POINT point)
{
    const std::optional<panelhit_t> hit = panels_hitscan(point);
    if (hit && hit->panel == PANELID_SYSTEM)
        contextmenu_sys(point);
}

static void maininput_onwheel(int delta)
{
    if (space_down)
        popup_scroll(-delta / WHEEL_PER_PIXEL);
    else
        SendMessageW(hField, WM_VSCROLL, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
}

static void maininput_preview()
{
    const lockguard_t guard(&sync);
    manager_testitems(manager_cur);
    manager_layout(manager_cur);
    redrawfield();
    redrawmainwnd();
}

static void maininput_onkeyup(HWND hwnd, WPARAM key)
{
    if (ctrl_down) {
        switch (key) {
        case 'A': command_post(hwnd, CMD_SELECT_ALL); break;
        case 'N': command_post(hwnd, CMD_SELECT_NONE); break;
        case 'I': command_post(hwnd, CMD_INSTALL); break;
        case VK_F6: maininput_preview(); break;
        default: break;
        }
    }

    if (key == VK_F5) {
        viewport_rescan(RESCAN_FRESH);
    } else if (key == VK_F7) {
        autoclicker_logwindows();
        MessageBoxW(nullptr, L"Windows data recorded into the log.", L"Message", MB_OK);
    } else if (key == VK_F8) {
        flags ^= FLAG_SHOWDRPNAMES;
        redrawfield();
    }
}

/// For when the release of a key would go elsewhere. A Ctrl that stayed down would make a plain I install.
static void maininput_forgetkeys()
{
    ctrl_down = false;
    space_down = false;
}

static void maininput_onactivate(bool active)
{
    if (!active)
        maininput_forgetkeys();
    redrawmainwnd();
}

bool maininput_handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    const POINT point = message_point(lparam);
    switch (message) {
    case WM_MOUSEMOVE: maininput_onmove(hwnd, point); break;
    case WM_MOUSELEAVE: maininput_onleave(hwnd); break;
    case WM_LBUTTONDOWN: drag_press(hwnd, point); break;
    case WM_LBUTTONUP:
        if (drag_release(message))
            maininput_onclick(hwnd, point);
        break;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_CANCELMODE: drag_release(message); return false;
    case WM_RBUTTONDOWN: maininput_onrightpress(point); break;
    case WM_MOUSEWHEEL: maininput_onwheel(GET_WHEEL_DELTA_WPARAM(wparam)); break;
    case WM_KEYUP: maininput_onkeyup(hwnd, wparam); break;
    case WM_ACTIVATE: maininput_onactivate(LOWORD(wparam) != WA_INACTIVE); break;
    case WM_ENTERMENULOOP: maininput_forgetkeys(); return false;
    default: return false;
    }
    return true;
}
