// Which rows the filter checkboxes show.
#include "manager/selection.h"

#include "foundation/options.h"
#include "vault/langkeys.h"

#include <algorithm>
#include <vector>

struct filterpair_t {
    uint32_t filter;
    int32_t status;
};

constexpr filterpair_t candidate_filters[] = {
    {FILTER_SHOW_CURRENT, STATUS_CURRENT}, {FILTER_SHOW_NEWER, STATUS_NEW},
    {FILTER_SHOW_OLD, STATUS_OLD},         {FILTER_SHOW_WORSE_RANK, STATUS_WORSE},
    {FILTER_SHOW_BETTER, STATUS_BETTER},   {FILTER_SHOW_MISSING, STATUS_MISSING},
};

constexpr filterpair_t notfound_filters[] = {
    {FILTER_SHOW_NF_STANDARD, STATUS_NF_STANDARD},
    {FILTER_SHOW_NF_UNKNOWN, STATUS_NF_UNKNOWN},
    {FILTER_SHOW_NF_MISSING, STATUS_NF_MISSING},
};

/// Whoever asks for these wants to see everything, doubtful drivers included.
constexpr uint32_t FILTERS_OPEN = FILTER_SHOW_INVALID | FILTER_SHOW_OLD | FILTER_SHOW_WORSE_RANK;

/// These only add rows to look at. Saved with the settings, they must not change what later runs install.
constexpr uint32_t FILTERS_VIEWONLY = FILTER_SHOW_INVALID | FILTER_SHOW_DUP;

static bool status_matches(int32_t status, uint32_t show, std::span<const filterpair_t> pairs)
{
    return std::ranges::any_of(
        pairs, [&](filterpair_t pair) { return (show & pair.filter) && (status & pair.status); });
}

bool hwidmatch_isusable(const hwidmatch_t *candidate)
{
    return candidate->compat != COMPAT_NO && candidate->decorscore > 0;
}

/// A device that works is offered only what is signed for this Windows, and among newer drivers no worse
/// match.
static bool hwidmatch_qualifies(const hwidmatch_t *candidate, uint32_t show)
{
    if ((show & FILTERS_OPEN) || candidate->devicematch->device->problem)
        return true;
    return candidate->compat == COMPAT_SIGNED &&
           !((show & FILTER_SHOW_NEWER) && (candidate->status & STATUS_WORSE));
}

static bool hwidmatch_iswanted(const hwidmatch_t *candidate, uint32_t show)
{
    if ((show & FILTER_SHOW_MISSING) && (candidate->status & STATUS_MISSING))
        return true;
    return status_matches(candidate->status, show, candidate_filters) && hwidmatch_qualifies(candidate, show);
}

/// The twin test of FILTER_SHOW_DUP: whether this filtering shows a copy of the INF before the duplicate.
/// The rows before it already have their visibility from this pass.
static bool duplicate_hasshowntwin(std::span<const drvitem_t> group, size_t position)
{
    const uint32_t checksum = hwidmatch_getinfchecksum(group[position].hwidmatch);
    return std::ranges::any_of(group.first(position), [&](const drvitem_t &row) {
        return row.visible && row.hwidmatch && hwidmatch_getinfchecksum(row.hwidmatch) == checksum;
    });
}

static void group_filter(std::span<drvitem_t> group, uint32_t show)
{
    bool best_found = false;
    for (size_t position = 0; position < group.size(); position++) {
        drvitem_t *row = &group[position];
        const hwidmatch_t *candidate = row->hwidmatch;
        if (!candidate) {
            row->visible = status_matches(row->devicematch->status, show, notfound_filters);
            continue;
        }

        row->visible = row->checked || row->status;
        if (!hwidmatch_isusable(candidate) && !(show & FILTER_SHOW_INVALID))
            continue;
        // A duplicate only ever stands beside its twin, so the view never decides which copy a device gets.
        if (candidate->status & STATUS_DUP) {
            if ((show & FILTER_SHOW_DUP) && duplicate_hasshowntwin(group, position))
                row->visible = VISIBLE_SHOWN;
            continue;
        }
        const bool wanted = !best_found && hwidmatch_iswanted(candidate, show);
        if (wanted)
            row->visible = VISIBLE_SHOWN;
        // Nothing that ranks below the installed driver's own date is offered as the best, shown or not.
        if (show & FILTER_SHOW_ONE)
            best_found |= wanted || (candidate->status & STATUS_CURRENT);
    }
}

/// Marks what the filters show of the device without the views, and before any selection or result keeps a
/// row in view. `plain` is room for a copy of the rows.
static void group_markoffered(std::span<drvitem_t> group, uint32_t show, std::vector<drvitem_t> *plain)
{
    plain->assign(group.begin(), group.end());
    for (drvitem_t &row : *plain) {
        row.checked = false;
        row.status = 0;
    }
    group_filter(*plain, show & ~FILTERS_VIEWONLY);
    for (size_t position = 0; position < group.size(); position++)
        group[position].offered = group[position].hwidmatch && (*plain)[position].visible;
}

void manager_filter(manager_t *manager, uint32_t show)
{
    const std::span<drvitem_t> rows = manager_devicerows(manager);
    std::vector<drvitem_t> plain;
    for (auto begin = rows.begin(); begin != rows.end();) {
        const auto end = std::find_if(
            begin, rows.end(), [&](const drvitem_t &row) { return row.devicematch != begin->devicematch; });
        group_markoffered({begin, end}, show, &plain);
        group_filter({begin, end}, show);
        begin = end;
    }

    bool any_offered = false;
    for (drvitem_t &row : rows) {
        if (row.visible && row.hwidmatch)
            any_offered = true;
        else
            row.checked = false;
    }

    drvitem_t *restorepoint = &manager->items[FIXEDITEM_RESTOREPOINT];
    manager->items[FIXEDITEM_NOUPDATES].visible = !any_offered && runmode == RUNMODE_LIVE;
    restorepoint->visible = any_offered && runmode != RUNMODE_SNAPSHOT && !(flags & FLAG_NORESTOREPNT);
    if (!restorepoint->status)
        restorepoint->status = STR_RESTOREPOINT;
}
