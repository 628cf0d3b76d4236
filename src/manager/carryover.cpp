#include "manager/carryover.h"

#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "inventory/stateprint.h"
#include "manager/preview.h"
#include "manager/selection.h"
#include "matcher/matcherprint.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

constexpr int32_t NO_ROW = 0;

/// With fewer rows the old list is the empty one from start-up, and every row would be logged as added.
constexpr int32_t DEVSYNC_MIN_ROWS = 21;

/// A device row together with the state that its texts are in.
struct rowref_t {
    const drvitem_t *row;
    const state_t *state;
};

/// Old rows that may stand for the same thing as a new one, in list order.
struct rowqueue_t {
    std::vector<int32_t> rows;
    size_t taken_before = 0;
};

/// The old list, filed under hash codes so that no new row has to be compared with all of it.
struct oldrows_t {
    const manager_t *manager;
    std::vector<bool> taken;
    std::unordered_map<size_t, rowqueue_t> by_candidate;
    std::unordered_map<size_t, rowqueue_t> by_device[2]; ///< Rows without a candidate, and rows with one.
};

static rowref_t rowref_make(const manager_t *manager, int32_t index)
{
    return {&manager->items[index], manager->matcher->state};
}

static std::wstring_view rowref_text(rowref_t ref, int32_t device_t::*field)
{
    return state_gettext(ref.state, ref.row->devicematch->device->*field);
}

/// What names the device through an installation, which changes its description and driver key.
static std::wstring_view rowref_instance(rowref_t ref)
{
    const std::wstring_view instance = rowref_text(ref, &device_t::InstanceId);
    return instance.empty() ? rowref_text(ref, &device_t::DeviceDesc) : instance;
}

/// The field by which a device is recognised when one of the two rows has no candidate.
static int32_t device_t::*rowref_devicefield(rowref_t ref)
{
    return rowref_text(ref, &device_t::Driver).empty() ? &device_t::DeviceDesc : &device_t::Driver;
}

/// Whether the two are the same entry of the same INF. An entry's number says nothing across loads: the loose
/// files are indexed anew by every load, and a changed archive by the next.
static bool candidates_aresame(const hwidmatch_t *a, const hwidmatch_t *b)
{
    return hwidmatch_getinfchecksum(a) == hwidmatch_getinfchecksum(b) &&
           std::strcmp(hwidmatch_gethwid(a), hwidmatch_gethwid(b)) == 0 &&
           std::wcscmp(hwidmatch_getpackname(a), hwidmatch_getpackname(b)) == 0 &&
           std::wcscmp(hwidmatch_getpackpath(a), hwidmatch_getpackpath(b)) == 0 &&
           std::strcmp(hwidmatch_getinfdir(a), hwidmatch_getinfdir(b)) == 0 &&
           std::strcmp(hwidmatch_getinfname(a), hwidmatch_getinfname(b)) == 0 &&
           hwidmatch_getmodelsection(a) == hwidmatch_getmodelsection(b);
}

static bool drvitem_matches(rowref_t next, rowref_t old)
{
    const auto same_text = [&](int32_t device_t::*field) {
        return rowref_text(next, field) == rowref_text(old, field);
    };
    if (next.row->hwidmatch && old.row->hwidmatch) {
        return rowref_instance(next) == rowref_instance(old) && same_text(&device_t::HardwareID) &&
               candidates_aresame(next.row->hwidmatch, old.row->hwidmatch);
    }
    const auto field = rowref_devicefield(next);
    return !rowref_text(next, field).empty() && same_text(field);
}

static size_t text_code(std::wstring_view text)
{
    return std::hash<std::wstring_view>()(text);
}

static size_t text_code(std::string_view text)
{
    return std::hash<std::string_view>()(text);
}

/// Folds one more code into `code`, so that the order of the parts counts and equal parts do not cancel out.
static void code_mix(size_t *code, size_t part)
{
    *code ^= part + 0x9E3779B9 + (*code << 6) + (*code >> 2);
}

/// A code of all that drvitem_matches compares between two rows with a candidate. The rows of a queue then
/// match each other, unless two codes meet, and a search takes the first one that is not taken: also among
/// the copies of one INF, which differ in their pack or folder alone.
static size_t rowref_candidatecode(rowref_t ref)
{
    const hwidmatch_t *candidate = ref.row->hwidmatch;
    size_t code = text_code(rowref_instance(ref));
    for (const size_t part :
         {text_code(rowref_text(ref, &device_t::HardwareID)), size_t{hwidmatch_getinfchecksum(candidate)},
          text_code(hwidmatch_gethwid(candidate)), text_code(hwidmatch_getpackname(candidate)),
          text_code(hwidmatch_getpackpath(candidate)), text_code(hwidmatch_getinfdir(candidate)),
          text_code(hwidmatch_getinfname(candidate)), text_code(hwidmatch_getmodelsection(candidate))})
        code_mix(&code, part);
    return code;
}

static oldrows_t oldrows_make(const manager_t *manager)
{
    oldrows_t old = {manager, std::vector<bool>(manager_rows(manager).size()), {}, {}};
    for (int32_t i = FIXEDITEM_COUNT; i < manager->items_heap.items; i++) {
        const rowref_t ref = rowref_make(manager, i);
        if (ref.row->hwidmatch)
            old.by_candidate[rowref_candidatecode(ref)].rows.push_back(i);
        for (const auto field : {&device_t::Driver, &device_t::DeviceDesc}) {
            if (const std::wstring_view text = rowref_text(ref, field); !text.empty())
                old.by_device[ref.row->hwidmatch != nullptr][text_code(text)].rows.push_back(i);
        }
    }
    return old;
}

static int32_t oldrows_search(const oldrows_t *old, std::unordered_map<size_t, rowqueue_t> *file, size_t code,
                              rowref_t next)
{
    const auto found = file->find(code);
    if (found == file->end())
        return NO_ROW;
    rowqueue_t *queue = &found->second;
    while (queue->taken_before < queue->rows.size() && old->taken[queue->rows[queue->taken_before]])
        queue->taken_before++;
    for (const int32_t index : std::span(queue->rows).subspan(queue->taken_before)) {
        if (!old->taken[index] && drvitem_matches(next, rowref_make(old->manager, index)))
            return index;
    }
    return NO_ROW;
}

/// The first old row that matches and is not taken. Rows with a candidate come first in every list.
static int32_t oldrows_find(oldrows_t *old, rowref_t next)
{
    const size_t device_code = text_code(rowref_text(next, rowref_devicefield(next)));
    const int32_t index = next.row->hwidmatch
                              ? oldrows_search(old, &old->by_candidate, rowref_candidatecode(next), next)
                              : oldrows_search(old, &old->by_device[true], device_code, next);
    return index != NO_ROW ? index : oldrows_search(old, &old->by_device[false], device_code, next);
}

static void drvitem_takestate(drvitem_t *row, const drvitem_t *old)
{
    drvitem_t taken = *old;
    taken.devicematch = row->devicematch;
    taken.hwidmatch = row->hwidmatch;
    taken.group = row->group;
    taken.first = row->first;
    taken.offered = row->offered;
    // A tick that has lost its candidate must not come back on another one. A row that had no candidate says
    // nothing of whether the new one is wanted: the filter does, and it shows any row with a result.
    if (row->hwidmatch && !old->hwidmatch) {
        taken.checked = false;
        taken.visible = row->visible | (taken.status ? VISIBLE_SHOWN : 0);
    }
    *row = taken;
}

static void drvitem_logchange(const char *change, const manager_t *manager, int32_t index)
{
    const rowref_t ref = rowref_make(manager, index);
    log("\n%s $%04d|%ws|%ws|", change, index, rowref_text(ref, &device_t::Driver).data(),
        rowref_text(ref, &device_t::DeviceDesc).data());
    if (const hwidmatch_t *candidate = ref.row->hwidmatch) {
        log("%d|\n", candidate->hwid);
        hwidmatch_printrow(candidate);
    } else {
        device_print(ref.row->devicematch->device, ref.state);
    }
}

void manager_update(manager_t *next, const manager_t *old)
{
    const int32_t active = install_item >= FIXEDITEM_COUNT ? install_item.exchange(NO_ROW) : NO_ROW;
    const bool keepstate = install_mode.fetch_or(RESCAN_KEEPSTATE) & RESCAN_KEEPSTATE;
    if (!keepstate || old->preview)
        return;

    const bool devsync = (verbose & LOG_VERBOSE_DEVSYNC) && old->items_heap.items >= DEVSYNC_MIN_ROWS;
    log_con("{Updated %d->%d\n", old->items_heap.items, next->items_heap.items);
    oldrows_t oldrows = oldrows_make(old);
    for (int32_t i = FIXEDITEM_COUNT; i < next->items_heap.items; i++) {
        const int32_t source = oldrows_find(&oldrows, rowref_make(next, i));
        if (source == NO_ROW) {
            if (devsync)
                drvitem_logchange("Added  ", next, i);
            continue;
        }
        oldrows.taken[source] = true;
        drvitem_takestate(&next->items[i], &old->items[source]);
        if (source == active) {
            log_con("Act %d -> %d\n", active, i);
            install_item = i;
        }
    }
    for (int32_t i = FIXEDITEM_COUNT; devsync && i < old->items_heap.items; i++) {
        if (!oldrows.taken[i])
            drvitem_logchange("Deleted", old, i);
    }
    log_con("}Updated\n");
}

/// Warnings, progress and the restore point outlive a list, but the samples of a preview do not.
static void manager_takefixedrows(manager_t *next, const manager_t *old)
{
    if (!old->preview) {
        std::copy_n(old->items, FIXEDITEM_COUNT, next->items);
        std::memcpy(next->text, old->text, sizeof next->text);
    }
    const bool has_archives = !collection_archives(next->matcher->collection).empty();
    next->items[FIXEDITEM_EMPTYDRP].visible = old->items[FIXEDITEM_EMPTYDRP].visible && !has_archives;
    next->items[FIXEDITEM_SNAPSHOT].visible = runmode == RUNMODE_SNAPSHOT;
    next->items[FIXEDITEM_DRPEXT].visible = !drpext_dir.empty();
}

void manager_switch(matcher_t *matcher)
{
    const manager_t *old = manager_cur;
    manager_t *next = old == &managers[0] ? &managers[1] : &managers[0];
    manager_release(next);
    manager_init(next, matcher);

    manager_droppreviewfolder(old);
    manager_takefixedrows(next, old);
    manager_populate(next);
    manager_filter(next, filters);
    manager_update(next, old);
    manager_cur = next;
}

void manager_print(const manager_t *manager)
{
    if (!(verbose & LOG_VERBOSE_MANAGER))
        return;
    log("{manager_print\n");
    colwidths_t widths = {};
    for (const drvitem_t &row : manager_devicerows(manager)) {
        if (row.visible && row.hwidmatch)
            hwidmatch_measurecols(row.hwidmatch, &widths);
    }

    int printed = 0;
    for (int32_t i = FIXEDITEM_COUNT; i < manager->items_heap.items; i++) {
        const rowref_t ref = rowref_make(manager, i);
        if (!ref.row->visible)
            continue;
        const std::string number = text_format("$%04d|", i);
        if (ref.row->hwidmatch)
            hwidmatch_printrow(ref.row->hwidmatch, widths, number.c_str());
        else
            log("%s'%ws'\n", number.c_str(), rowref_text(ref, &device_t::DeviceDesc).data());
        printed++;
    }
    log("}manager_print[%d]\n\n", printed);
}
