#include "manager/layout.h"

#include "foundation/options.h"
#include "manager/viewport.h"
#include "vault/themekeys.h"

#include <algorithm>

constexpr rowpos_t ANIMATION_MS = 500;

// Speeds are rounded down, by less than half, so every row has arrived by then.
constexpr uint32_t ANIMATION_OVER_MS = 2 * ANIMATION_MS;

constexpr int EXPANDER_WIDTH = 49;

static bool drvitem_lackscandidates(const drvitem_t *row)
{
    return row->devicematch && !row->hwidmatch;
}

/// The alternatives of a device stand close together, and so do devices without candidates.
static bool drvitem_followsclosely(const drvitem_t *row, const drvitem_t *above)
{
    if (!above)
        return false;
    const bool above_has_none =
        above->devicematch ? above->devicematch->count == 0 : above->group == FIXEDITEM_RESTOREPOINT;
    return row->group == above->group || (drvitem_lackscandidates(row) && above_has_none);
}

static void drvitem_sendto(drvitem_t *row, rowpos_t target)
{
    row->startpos = row->curpos;
    row->targetpos = target;
    row->speed = (target - row->curpos) / ANIMATION_MS;
    if (row->speed == 0)
        row->curpos = row->startpos = target;
}

void manager_layout(manager_t *manager)
{
    const int between_groups = theme_pixels(DRVITEM_DIST_Y0);
    const int within_group = theme_pixels(DRVITEM_DIST_Y1);
    rowpos_t y = theme_pixels(DRVITEM_OFSY);
    const drvitem_t *above = nullptr;
    for (drvitem_t &row : manager_rows(manager)) {
        if (row.visible) {
            y += drvitem_followsclosely(&row, above) ? within_group : between_groups;
            above = &row;
        }
        // A hidden row slides under the shown one above it.
        drvitem_sendto(&row, y * ROWPOS_PIXEL);
    }
    manager->animstart = GetTickCount();
    viewport_animate();
}

bool manager_animate(manager_t *manager, uint32_t now)
{
    const uint32_t elapsed = std::min(now - manager->animstart, ANIMATION_OVER_MS);
    bool moved = false;
    for (drvitem_t &row : manager_rows(manager)) {
        if (row.curpos == row.targetpos)
            continue;
        const rowpos_t reached = row.startpos + row.speed * elapsed;
        row.curpos = row.speed > 0 ? std::min(reached, row.targetpos) : std::max(reached, row.targetpos);
        moved = true;
    }
    // The result of an installation blinks until it is closed.
    return moved || (install_state == INSTALL_IDLE && manager->items[FIXEDITEM_INSTALL].status);
}

int manager_pinnedline(const manager_t *manager)
{
    for (int32_t i = FIXEDITEM_RESTOREPOINT - 1; i >= 0; i--) {
        if (manager->items[i].visible)
            return drvitem_gety(&manager->items[i]);
    }
    return 0;
}

/// For a point relative to the left edge of the row column and the top of the row's box.
static hit_t drvitem_hittest(const manager_t *manager, int32_t index, int x, int y, int width)
{
    const drvitem_t *row = &manager->items[index];
    const int size = theme_pixels(ITEM_CHECKBOX_SIZE);
    const int past_margin = x - theme_pixels(ITEM_CHECKBOX_OFS_X);
    const int box_x = row->first ? past_margin : past_margin - theme_pixels(DRVITEM_LINE_INTEND);
    const int box_y = y - theme_pixels(ITEM_CHECKBOX_OFS_Y);

    if (box_x <= 0)
        return {HIT_OUTSIDE, ZONE_BODY};
    if (row->first && past_margin >= width - EXPANDER_WIDTH)
        return {index, ZONE_EXPANDER};
    return {index, box_x < size && box_y > 0 && box_y < size ? ZONE_CHECKBOX : ZONE_BODY};
}

hit_t manager_hittest(const manager_t *manager, int x, int y, int scroll)
{
    const int left = field_getx(theme_pixels(DRVITEM_OFSX));
    const int width = field_getwx(theme_pixels(DRVITEM_WX), left);
    if (x < left || x - left > width)
        return {HIT_OUTSIDE, ZONE_BODY};

    const int distance = theme_pixels(DRVITEM_DIST_Y0);
    const int height = theme_pixels(DRVITEM_WY);
    const int32_t reachable =
        y < manager_pinnedline(manager) ? FIXEDITEM_RESTOREPOINT : manager->items_heap.items;
    for (int32_t i = 0; i < reachable; i++) {
        if (!manager->items[i].visible)
            continue;
        const int top =
            drvitem_gety(&manager->items[i]) - distance - (i >= FIXEDITEM_RESTOREPOINT ? scroll : 0);
        if (y > top && y < top + height)
            return drvitem_hittest(manager, i, x - left, y - top, width);
    }
    return {HIT_BETWEEN, ZONE_BODY};
}
