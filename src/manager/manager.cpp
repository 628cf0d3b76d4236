#include "manager/manager.h"

#include "manager/viewport.h"
#include "vault/vault.h"

#include <algorithm>
#include <deque>
#include <map>

/// New rows start above the top, from where they slide in.
static drvitem_t drvitem_init(devicematch_t *device, hwidmatch_t *candidate, int32_t group, bool first)
{
    drvitem_t row = {};
    row.devicematch = device;
    row.hwidmatch = candidate;
    row.group = group;
    row.first = first;
    row.curpos = row.targetpos = -theme_pixels(DRVITEM_DIST_Y0) * ROWPOS_PIXEL;
    return row;
}

static void manager_append(manager_t *manager, const drvitem_t &row)
{
    if (auto *slot = heap_allocitem_ptr<drvitem_t>(&manager->items_heap))
        *slot = row;
}

void manager_init(manager_t *manager, matcher_t *matcher)
{
    *manager = {};
    manager->matcher = matcher;
    heap_init(&manager->items_heap, ID_MANAGER, &manager->items);
    for (int32_t i = 0; i < FIXEDITEM_COUNT; i++)
        manager_append(manager, drvitem_init(nullptr, nullptr, i, true));
}

void manager_release(manager_t *manager)
{
    heap_free(&manager->items_heap);
}

/// For each device, the place of its best candidate's archive name among all such names. Devices without
/// candidates come after those. Returns the number of places.
static int32_t matcher_placedevices(const matcher_t *matcher, std::vector<int32_t> *places)
{
    const auto name_of = [&](const devicematch_t &device) {
        return hwidmatch_getpackname(&matcher->hwids[device.start]);
    };
    std::map<std::wstring_view, int32_t> names;
    for (const devicematch_t &device : matcher_devices(matcher)) {
        if (device.count > 0)
            names.try_emplace(name_of(device));
    }
    int32_t last = 0;
    for (auto &[name, place] : names)
        place = last++;
    for (const devicematch_t &device : matcher_devices(matcher))
        places->push_back(device.count > 0 ? names[name_of(device)] : last);
    return last + 1;
}

// The order, ties included, is that of an exchange sort, which swaps each position with every later one that
// comes before it. That takes quadratic time, but its effect on equals is simple: each smaller element moves
// the first of the equals that stand before it to the end of them.
std::vector<int32_t> manager_sortdevices(const matcher_t *matcher)
{
    std::vector<int32_t> places;
    const int32_t place_count = matcher_placedevices(matcher, &places);

    std::vector<int32_t> order;
    for (int32_t place = 0; place < place_count; place++) {
        std::deque<int32_t> equals;
        for (int32_t device = 0; device < std::ssize(places); device++) {
            if (places[device] == place) {
                equals.push_back(device);
            } else if (places[device] < place && !equals.empty()) {
                equals.push_back(equals.front());
                equals.pop_front();
            }
        }
        order.insert(order.end(), equals.begin(), equals.end());
    }
    return order;
}

void manager_populate(manager_t *manager)
{
    const matcher_t *matcher = manager->matcher;
    heap_reset(&manager->items_heap, FIXEDITEM_COUNT * sizeof(drvitem_t));

    int32_t group = FIXEDITEM_COUNT;
    for (const int32_t index : manager_sortdevices(matcher)) {
        devicematch_t *device = &matcher->devices[index];
        const std::span<hwidmatch_t> candidates = matcher_candidates(matcher, device);
        if (candidates.empty())
            manager_append(manager, drvitem_init(device, nullptr, group, true));
        for (hwidmatch_t &candidate : candidates)
            manager_append(manager, drvitem_init(device, &candidate, group, &candidate == candidates.data()));
        group++;
    }
}

void manager_setitemtext(manager_t *manager, fixeditem_t index, std::wstring_view text, int32_t progress)
{
    wchar_t *stored = manager->text[index];
    stored[text.copy(stored, ITEMTEXT_MAX)] = L'\0';
    manager->items[index].progress = progress;
    manager->items[index].visible = VISIBLE_SHOWN;
    redrawfield();
}

drvitem_t *manager_getdevicerow(const manager_t *manager, int32_t index)
{
    return index >= FIXEDITEM_COUNT && index < manager->items_heap.items ? &manager->items[index] : nullptr;
}

int drvitem_gety(const drvitem_t *row)
{
    // Far enough from the ends of an int for a scroll position and a theme's sizes to be added.
    constexpr rowpos_t LIMIT = 1 << 29;
    return static_cast<int>(std::clamp(row->curpos / ROWPOS_PIXEL, -LIMIT, LIMIT));
}
