// Which rows the filter checkboxes show.
#include "manager/selection.h"

#include "foundation/options.h"
#include "inventory/device.h"
#include "vault/langkeys.h"

#include <algorithm>
#include <unordered_set>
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

/// A device that works, or that the user has disabled, is offered only what is signed for this Windows, and
/// among newer drivers no worse match.
static bool hwidmatch_qualifies(const hwidmatch_t *candidate, uint32_t show)
{
    if ((show & FILTERS_OPEN) || device_hasproblem(candidate->devicematch->device))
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

/// Room that the filtering of one group after another takes over.
struct filterscratch_t {
    std::vector<drvitem_t> plain;
    std::unordered_set<uint32_t> shown_infs; ///< Of the rows shown so far in the group.
};

static void group_filter(std::span<drvitem_t> group, uint32_t show, filterscratch_t *scratch)
{
    bool best_found = false;
    const bool with_twins = show & FILTER_SHOW_DUP;
    std::unordered_set<uint32_t> &shown_infs = scratch->shown_infs;
    shown_infs.clear();
    for (drvitem_t &row : group) {
        const hwidmatch_t *candidate = row.hwidmatch;
        if (!candidate) {
            row.visible = status_matches(row.devicematch->status, show, notfound_filters);
            continue;
        }

        const uint32_t checksum = with_twins ? hwidmatch_getinfchecksum(candidate) : 0;
        // What the filters offer is shown whatever the views add beside it.
        row.visible = row.checked || row.status || row.offered;
        if (hwidmatch_isusable(candidate) || (show & FILTER_SHOW_INVALID)) {
            // A duplicate only ever stands beside its twin, so the view never decides which copy a device
            // gets.
            if (candidate->status & STATUS_DUP) {
                if (with_twins && shown_infs.contains(checksum))
                    row.visible = VISIBLE_SHOWN;
            } else {
                const bool wanted = !best_found && hwidmatch_iswanted(candidate, show);
                if (wanted)
                    row.visible = VISIBLE_SHOWN;
                // Nothing that ranks below the installed driver's own date is offered as the best, shown or
                // not.
                if (show & FILTER_SHOW_ONE)
                    best_found |= wanted || (candidate->status & STATUS_CURRENT);
            }
        }
        if (with_twins && row.visible)
            shown_infs.insert(checksum);
    }
}

/// Marks what the filters show of the device without the views, and before any selection or result keeps a
/// row in view.
static void group_markoffered(std::span<drvitem_t> group, uint32_t show, filterscratch_t *scratch)
{
    std::vector<drvitem_t> &plain = scratch->plain;
    plain.assign(group.begin(), group.end());
    for (drvitem_t &row : plain) {
        row.checked = false;
        row.status = 0;
        row.offered = false;
    }
    group_filter(plain, show & ~FILTERS_VIEWONLY, scratch);
    for (size_t position = 0; position < group.size(); position++)
        group[position].offered = group[position].hwidmatch && plain[position].visible;
}

void manager_filter(manager_t *manager, uint32_t show)
{
    const std::span<drvitem_t> rows = manager_devicerows(manager);
    filterscratch_t scratch;
    for (auto begin = rows.begin(); begin != rows.end();) {
        const auto end = std::find_if(
            begin, rows.end(), [&](const drvitem_t &row) { return row.devicematch != begin->devicematch; });
        group_markoffered({begin, end}, show, &scratch);
        group_filter({begin, end}, show, &scratch);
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
