#include "manager/selection.h"

#include "foundation/options.h"
#include "manager/layout.h"
#include "manager/viewport.h"
#include "vault/langkeys.h"

#include <algorithm>
#include <unordered_set>

bool drvitem_ispending(const drvitem_t *row)
{
    return row->checked && row->visible && row->hwidmatch;
}

int manager_countpending(const manager_t *manager)
{
    return std::ranges::count_if(manager_devicerows(manager),
                                 [](const drvitem_t &row) { return drvitem_ispending(&row); });
}

void set_rstpnt(manager_t *manager, bool on)
{
    manager->items[FIXEDITEM_RESTOREPOINT].checked = on;
    manager_layout(manager);
    redrawfield();
    redrawmainwnd();
}

/// Whether the filter offers the candidate's row to be installed. What "Show invalid" and "Show duplicates"
/// add, and the alternatives of an unfolded device, are for looking at and ticking by hand.
static bool drvitem_isoffered(const drvitem_t &row)
{
    return (row.visible & VISIBLE_SHOWN) && row.offered;
}

void manager_selectall(manager_t *manager)
{
    // A result settles its device, whichever of its rows has it: another copy of the driver may have come to
    // rank above the one installed.
    std::unordered_set<int32_t> settled;
    for (const drvitem_t &row : manager_devicerows(manager)) {
        if (row.hwidmatch && row.status)
            settled.insert(row.group);
    }
    int32_t last_group = -1;
    bool any_selected = false;
    for (drvitem_t &row : manager_devicerows(manager)) {
        const bool leads = drvitem_isoffered(row) && row.group != last_group;
        row.checked = leads && !settled.contains(row.group);
        any_selected |= row.checked;
        if (leads)
            last_group = row.group;
    }

    // A restore point before nothing would only take the place of an older one that may be needed.
    const drvitem_t *restorepoint = &manager->items[FIXEDITEM_RESTOREPOINT];
    if (any_selected && restorepoint->visible && restorepoint->status == STR_RESTOREPOINT)
        set_rstpnt(manager, true);
}

void manager_selectnone(manager_t *manager)
{
    if (manager->items[FIXEDITEM_RESTOREPOINT].visible)
        set_rstpnt(manager, false);
    for (drvitem_t &row : manager_devicerows(manager))
        row.checked = false;
}

void manager_toggle(manager_t *manager, int32_t index)
{
    drvitem_t *row =
        index == FIXEDITEM_RESTOREPOINT ? &manager->items[index] : manager_getdevicerow(manager, index);
    if (!row || (row->devicematch && !row->hwidmatch))
        return;

    const bool checked = !row->checked;
    for (drvitem_t &other : manager_devicerows(manager)) {
        if (other.group == row->group)
            other.checked = false;
    }
    row->checked = checked;
    if (!checked && install_state != INSTALL_IDLE)
        row->status = STR_INST_STOPPING;
    if (index == FIXEDITEM_RESTOREPOINT)
        set_rstpnt(manager, checked);
    if (checked && (row->visible & VISIBLE_EXPANDED))
        manager_expand(manager, index);
    // The Install button counts the selection.
    redrawmainwnd();
}

/// Whether the row may be offered as an alternative.
static bool drvitem_isvalid(const drvitem_t &row)
{
    return row.hwidmatch && ((filters & FILTER_SHOW_INVALID) || hwidmatch_isusable(row.hwidmatch));
}

void manager_expand(manager_t *manager, int32_t index)
{
    const drvitem_t *chosen = manager_getdevicerow(manager, index);
    if (!chosen)
        return;
    const bool collapse = chosen->visible & VISIBLE_EXPANDED;
    for (drvitem_t &row : manager_devicerows(manager)) {
        if (row.group != chosen->group)
            continue;
        if (collapse)
            row.visible = (row.visible & VISIBLE_SHOWN) | (row.checked ? VISIBLE_KEPT : 0);
        else if (drvitem_isvalid(row))
            row.visible |= VISIBLE_EXPANDED;
    }
    manager_layout(manager);
}

int manager_countvalid(const manager_t *manager, int32_t group)
{
    std::span<const drvitem_t> rows = manager_devicerows(manager);
    // Every painted row asks this. Groups ascend, except among the samples of a preview.
    if (!manager->preview) {
        const auto begin = std::ranges::lower_bound(rows, group, {}, &drvitem_t::group);
        rows = {begin, std::ranges::upper_bound(rows, group, {}, &drvitem_t::group)};
    }
    return std::ranges::count_if(
        rows, [&](const drvitem_t &row) { return row.group == group && drvitem_isvalid(row); });
}

void manager_closeinstall(manager_t *manager)
{
    for (drvitem_t &row : manager_devicerows(manager))
        row.status = row.progress = 0;
    manager->items[FIXEDITEM_INSTALL].visible = 0;
    manager->items[FIXEDITEM_INSTALL].status = 0;
    manager->items[FIXEDITEM_RESTOREPOINT].status = STR_RESTOREPOINT;
    manager_filter(manager, filters);
    manager_layout(manager);
    viewport_rescan(RESCAN_FRESH);
}
