#include "manager/viewport.h"

#include "foundation/log.h"
#include "vault/vault.h"

#include <dbt.h>

#include <algorithm>

/// The list window; null, with a log line, when there is none.
static HWND field_require(const char *function)
{
    HWND field = hField;
    if (!field)
        log_err("ERROR in %s(): hField is 0\n", function);
    return field;
}

static void mainwnd_post(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (HWND window = hMain)
        PostMessageW(window, message, wparam, lparam);
}

void redrawfield()
{
    if (HWND field = field_require("redrawfield"))
        InvalidateRect(field, nullptr, TRUE);
}

void redrawmainwnd()
{
    if (HWND window = hMain)
        InvalidateRect(window, nullptr, TRUE);
}

void viewport_animate()
{
    mainwnd_post(WM_STARTANIMATION, 0, 0);
}

void viewport_rescan(rescan_t kind)
{
    mainwnd_post(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, kind);
}

static SCROLLINFO scrollinfo_make(UINT mask)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = mask;
    return info;
}

void setscrollrange(int max)
{
    HWND field = field_require("setscrollrange");
    if (!field)
        return;
    RECT client = {};
    GetClientRect(field, &client);
    field_fits = max < client.bottom;

    SCROLLINFO info = scrollinfo_make(SIF_RANGE | SIF_PAGE);
    info.nMax = max;
    info.nPage = client.bottom;
    SetScrollInfo(field, SB_VERT, &info, TRUE);
}

int getscrollpos()
{
    SCROLLINFO info = scrollinfo_make(SIF_POS);
    if (HWND field = field_require("getscrollpos"))
        GetScrollInfo(field, SB_VERT, &info);
    return info.nPos;
}

void setscrollpos(int pos)
{
    SCROLLINFO info = scrollinfo_make(SIF_POS);
    info.nPos = pos;
    if (HWND field = field_require("setscrollpos"))
        SetScrollInfo(field, SB_VERT, &info, TRUE);
}

int theme_pixels(int key)
{
    return std::clamp<int32_t>(theme_number(key), -INT16_MAX, INT16_MAX);
}

static int resolve_position(int position, int room)
{
    return position >= 0 ? position : position + room;
}

static int resolve_size(int size, int offset, int room)
{
    return size >= 0 ? size : size + room - offset;
}

int mainwnd_getx(int position)
{
    return resolve_position(position, mainwnd_wx);
}

int mainwnd_gety(int position)
{
    return resolve_position(position, mainwnd_wy);
}

int mainwnd_getwx(int size, int offset)
{
    return resolve_size(size, offset, mainwnd_wx);
}

int mainwnd_getwy(int size, int offset)
{
    return resolve_size(size, offset, mainwnd_wy);
}

int field_getx(int position)
{
    return resolve_position(position, field_wx);
}

int field_getwx(int size, int offset)
{
    return resolve_size(size, offset, field_wx);
}
