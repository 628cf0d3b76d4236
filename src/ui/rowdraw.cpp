#include "ui/rowdraw.h"

#include "foundation/options.h"
#include "inventory/device.h"
#include "manager/selection.h"
#include "manager/viewport.h"
#include "ui/classicons.h"
#include "ui/draw.h"
#include "ui/rowlook.h"
#include "ui/window.h"
#include "vault/vault.h"

#include <algorithm>
#include <optional>
#include <ranges>

constexpr COLORREF BLACK = 0;
constexpr int CONTENT_MARGIN = 20;
constexpr int PACKLABEL_WX = 240;
constexpr int EXPANDER_SIZE = 32;
constexpr int EXPANDER_SHIFT = 10;

// A style's keys are those of its two boxes, and then the colours of its two lines.
constexpr int STYLEKEY_TEXT1 = DRVITEM_TEXT1_COLOR - DRVITEM_INSIDE_COLOR;
constexpr int STYLEKEY_TEXT2 = DRVITEM_TEXT2_COLOR - DRVITEM_INSIDE_COLOR;

/// Far beyond any sensible theme; it keeps GDI from spending seconds on one row.
constexpr int ICON_LIMIT = 256;

/// A row that is to be painted, in the window's coordinates.
struct rowplace_t {
    int32_t index;
    int y;
    std::optional<int> head_y; ///< Of the best candidate, when the row hangs under it as an alternative.
};

/// The rows that reach into the window, in list order.
struct listplan_t {
    std::vector<rowplace_t> sliding; ///< Hidden, but still on their way under the row before them.
    std::vector<rowplace_t> shown;
    int content_wy;
};

/// One row while it is being painted.
struct rowframe_t {
    const manager_t *manager;
    int32_t index;
    const drvitem_t *row;
    RECT rect;
    boxid_t box;
    hitzone_t zone; ///< Where the mouse is over it.
};

static listplan_t list_plan(const manager_t *manager, int window_wy, int scroll)
{
    const int distance = theme_pixels(DRVITEM_DIST_Y0);
    const std::span<const drvitem_t> rows = manager_rows(manager);

    listplan_t plan = {};
    const drvitem_t *head = nullptr;
    int previous = drvitem_gety(&rows[FIXEDITEM_PLACEHOLDER]);
    for (int32_t index = FIXEDITEM_PLACEHOLDER + 1; index < std::ssize(rows); index++) {
        const drvitem_t *row = &rows[index];
        const int position = drvitem_gety(row);
        // A row at the very place of the one before it is covered by that one.
        const bool covered = position == previous && (!row->visible || rows[index - 1].visible);
        previous = position;
        if (row->visible)
            plan.content_wy = std::max(plan.content_wy, position);
        if (row->visible && row->first)
            head = row;

        const int shift = distance + (index >= FIXEDITEM_RESTOREPOINT ? scroll : 0);
        rowplace_t place = {index, position - shift, std::nullopt};
        if (covered || place.y <= -distance || place.y > window_wy)
            continue;
        if (!row->first && head && head->group == row->group)
            place.head_y = drvitem_gety(head) - shift;
        (row->visible ? plan.shown : plan.sliding).push_back(place);
    }
    plan.content_wy += CONTENT_MARGIN;
    return plan;
}

static void drvitem_drawconnector(HDC hdc, const RECT &rect, int head_y)
{
    const int width = std::clamp(theme_pixels(DRVITEM_LINE_WIDTH), -PEN_LIMIT, PEN_LIMIT);
    if (width == 0)
        return;

    // Only the part inside the window matters, and the head may be very far above it.
    const int wy = rect.bottom - rect.top;
    const int x = rect.left - theme_pixels(DRVITEM_LINE_INTEND) / 2;
    const int y = rect.top + wy / 2;
    const POINT corners[] = {{x, std::max(head_y + wy, -PEN_LIMIT)}, {x, y}, {rect.left, y}};

    const HPEN pen = CreatePen(PS_SOLID, width, theme_number(DRVITEM_LINE_COLOR));
    const HGDIOBJ oldpen = SelectObject(hdc, pen);
    Polyline(hdc, corners, std::size(corners));
    SelectObject(hdc, oldpen);
    DeleteObject(pen);
}

static bool drvitem_ishighlighted(const rowframe_t *frame)
{
    if (frame->index == FIXEDITEM_INSTALL && frame->row->status && install_state == INSTALL_IDLE)
        return (GetTickCount() - frame->manager->animstart) / BLINK_MS % 2 != 0;
    return frame->zone != ZONE_NONE;
}

/// Draws the box and the progress bar, and clips to the box from `top` down.
static void drvitem_drawbox(HDC hdc, const rowframe_t *frame, int top)
{
    const RECT &rect = frame->rect;
    box_draw(hdc, rect.left, rect.top, rect.right, rect.bottom, frame->box + drvitem_ishighlighted(frame));

    const int rounding = std::clamp(theme_pixels(box_firstkey(frame->box) + BOXKEY_OUTLINE_ROUND),
                                    -ROUNDING_LIMIT, ROUNDING_LIMIT);
    const HRGN inside = CreateRoundRectRgn(rect.left, std::max<int>(rect.top, top), rect.right, rect.bottom,
                                           rounding, rounding);
    ExtSelectClipRgn(hdc, inside, RGN_AND);
    DeleteObject(inside);

    if (frame->row->progress) {
        const int done = (rect.right - rect.left) * frame->row->progress / PROGRESS_FULL;
        box_draw(hdc, rect.left, rect.top, rect.left + done, rect.bottom, BOX_PROGR);
    }
}

/// Where the first line of text stands. A row that has only one line has it in the middle.
static int drvitem_gettexty(const rowframe_t *frame)
{
    const int offset = theme_pixels(ITEM_TEXT_OFS_Y);
    const int half_line = theme_pixels(ITEM_TEXT_DIST_Y) / 2;
    switch (frame->index) {
    case FIXEDITEM_NOUPDATES: return frame->rect.top + offset + half_line;
    case FIXEDITEM_INDEXING: return frame->rect.top;
    case FIXEDITEM_RESTOREPOINT: return frame->rect.top + half_line;
    default: return frame->rect.top + (frame->row->devicematch && !frame->row->hwidmatch ? 0 : offset);
    }
}

static void drvitem_drawtext(HDC hdc, const rowframe_t *frame)
{
    const bool styled = frame->index != FIXEDITEM_INDEXING && frame->index != FIXEDITEM_RESTOREPOINT;
    const auto color = [&](int key) -> COLORREF {
        return styled ? theme_number(box_firstkey(frame->box) + key) : BLACK;
    };

    const rowtext_t text = drvitem_gettext(frame->manager, frame->index);
    const int x = frame->rect.left + theme_pixels(ITEM_TEXT_OFS_X);
    const int y1 = drvitem_gettexty(frame);
    const int y2 = y1 + theme_pixels(ITEM_TEXT_DIST_Y);
    drawtext(hdc, x, y1, color(STYLEKEY_TEXT1), text.line1);
    drawtext(hdc, x, y2, color(STYLEKEY_TEXT2), text.line2);

    if (frame->row->hwidmatch && (flags & FLAG_SHOWDRPNAMES))
        drawtext(hdc, frame->rect.right - PACKLABEL_WX, y2, BLACK,
                 drvitem_getpacklabel(frame->manager, frame->row->hwidmatch));
}

static void drvitem_drawcheckbox(HDC hdc, const rowframe_t *frame)
{
    const int size = theme_pixels(ITEM_CHECKBOX_SIZE);
    drawcheckbox(hdc, frame->rect.left + theme_pixels(ITEM_CHECKBOX_OFS_X),
                 frame->rect.top + theme_pixels(ITEM_CHECKBOX_OFS_Y), size, size, frame->row->checked,
                 frame->zone != ZONE_NONE);
}

static void drvitem_drawicon(HDC hdc, const rowframe_t *frame)
{
    const HICON icon = classicons_get(device_getclass(frame->row->devicematch->device));
    const int size = std::clamp(theme_pixels(ITEM_ICON_SIZE), 0, ICON_LIMIT);
    if (icon)
        DrawIconEx(hdc, frame->rect.left + theme_pixels(ITEM_ICON_OFS_X),
                   drvitem_gettexty(frame) + theme_pixels(ITEM_ICON_OFS_Y), icon, size, size, 0, nullptr,
                   DI_NORMAL);
}

static void drvitem_drawexpander(HDC hdc, const rowframe_t *frame)
{
    const drvitem_t *row = frame->row;
    if (!row->first || manager_countvalid(frame->manager, row->group) < 2)
        return;

    const int slot = row->visible & VISIBLE_EXPANDED ? ICON_EXPAND_UP : ICON_EXPAND_DOWN;
    const int x = frame->rect.right - 2 * theme_pixels(ITEM_ICON_SIZE) + EXPANDER_SHIFT;
    const int y = drvitem_gettexty(frame);
    image_draw(hdc, &icon_images[slot + (frame->zone == ZONE_EXPANDER)], x, y, x + EXPANDER_SIZE,
               y + EXPANDER_SIZE, ANCHOR_TOP_LEFT, FILL_STRETCH);
}

static void drvitem_draw(const manager_t *manager, HDC hdc, const rowplace_t *place, hitzone_t zone,
                         int window_wy)
{
    const int x = field_getx(theme_pixels(DRVITEM_OFSX));
    const int indent = place->head_y ? theme_pixels(DRVITEM_LINE_INTEND) : 0;
    const RECT rect = {x + indent, place->y, x + field_getwx(theme_pixels(DRVITEM_WX), x),
                       place->y + theme_pixels(DRVITEM_WY)};
    if (rect.right < rect.left)
        return;

    const drvitem_t *row = &manager->items[place->index];
    const rowframe_t frame = {manager, place->index, row, rect, drvitem_getbox(manager, place->index), zone};

    // Rows that scroll disappear under those that do not.
    const bool pinned = place->index < FIXEDITEM_RESTOREPOINT;
    const int top = pinned ? theme_pixels(DRVITEM_OFSY) : manager_pinnedline(manager);
    const dcguard_t unclip(hdc);
    IntersectClipRect(hdc, 0, top, rect.right, window_wy);

    if (place->head_y)
        drvitem_drawconnector(hdc, rect, *place->head_y);
    drvitem_drawbox(hdc, &frame, top);
    if (row->hwidmatch || place->index == FIXEDITEM_RESTOREPOINT)
        drvitem_drawcheckbox(hdc, &frame);
    drvitem_drawtext(hdc, &frame);
    if (row->devicematch) {
        drvitem_drawicon(hdc, &frame);
        drvitem_drawexpander(hdc, &frame);
    }
}

int manager_draw(const manager_t *manager, HDC hdc, SIZE client, int scroll, hit_t hover)
{
    box_draw(hdc, 0, 0, client.cx, client.cy, BOX_DRVLIST);

    // Backwards, so that a row which slides passes under the one before it.
    const listplan_t plan = list_plan(manager, client.cy, scroll);
    for (const rowplace_t &place : std::views::reverse(plan.sliding))
        drvitem_draw(manager, hdc, &place, ZONE_NONE, client.cy);
    for (const rowplace_t &place : std::views::reverse(plan.shown))
        drvitem_draw(manager, hdc, &place, place.index == hover.index ? hover.zone : ZONE_NONE, client.cy);
    return plan.content_wy;
}
