#include "matcher/matcher.h"

#include "driverpacks/decor.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "inventory/device.h"
#include "matcher/compat.h"
#include "matcher/search.h"

void matcher_init(matcher_t *matcher, const state_t *state, const collection_t *collection)
{
    matcher->state = state;
    matcher->collection = collection;
    matcher->marker = "";
    heap_init(&matcher->devices_heap, ID_MATCHER, &matcher->devices);
    heap_init(&matcher->hwids_heap, ID_MATCHER, &matcher->hwids);
}

void matcher_free(matcher_t *matcher)
{
    heap_free(&matcher->devices_heap);
    heap_free(&matcher->hwids_heap);
}

static int32_t status_bydate(const hwidmatch_t *candidate, const driver_t *driver)
{
    const int later = version_comparedate(hwidmatch_getversion(candidate), &driver->version);
    if (later == 0)
        return STATUS_CURRENT;
    return later > 0 ? STATUS_NEW : STATUS_OLD;
}

static int32_t status_byscore(uint32_t candidate, uint32_t installed)
{
    if (candidate == installed)
        return STATUS_SAME;
    return candidate < installed ? STATUS_BETTER : STATUS_WORSE;
}

static int32_t hwidmatch_status(const hwidmatch_t *candidate, const state_t *state)
{
    const devicematch_t *device = candidate->devicematch;
    if (device_ismissing(device->device, state))
        return STATUS_MISSING;
    const int32_t invalid = candidate->compat == COMPAT_NO ? STATUS_INVALID : 0;
    if (!device->driver)
        return STATUS_BETTER | invalid;
    return status_bydate(candidate, device->driver) |
           status_byscore(candidate->score, score_installed(device->driver, state)) | invalid;
}

static int32_t devicematch_notfoundstatus(const devicematch_t *device, const state_t *state)
{
    const driver_t *driver = device->driver;
    if (device_ismissing(device->device, state))
        return STATUS_NF_MISSING;
    if (!driver)
        return device->device->problem ? STATUS_NF_MISSING : STATUS_NF_STANDARD;
    if (std::wstring_view(state_gettext(state, driver->ProviderName)) == L"Microsoft")
        return STATUS_NF_STANDARD;
    return *state_gettext(state, driver->MatchingDeviceId) ? STATUS_NF_UNKNOWN : STATUS_NF_STANDARD;
}

static void matcher_addcandidate(matcher_t *matcher, devicematch_t *device, entryref_t entry, idposition_t id)
{
    auto *candidate = heap_allocitem_ptr<hwidmatch_t>(&matcher->hwids_heap);
    if (!candidate)
        return;
    const target_t target = state_target(matcher->state);
    candidate->drp = entry.drp;
    candidate->hwid = entry.hwid;
    candidate->devicematch = device;
    candidate->rank = score_rank(id.pos, id.hardware, hwidmatch_getidpos(candidate));
    candidate->decorscore = score_decor(decor_lookup(hwidmatch_getmodelsection(candidate)), target);
    candidate->folderscore = score_folder(target, hwidmatch_getinfdir(candidate));
    candidate->compat = hwidmatch_compat(candidate, matcher);
    candidate->score = score_candidate(candidate, target, candidate->rank);
    candidate->status = hwidmatch_status(candidate, matcher->state);
    device->count++;
}

void matcher_populate(matcher_t *matcher)
{
    timer_start(&time_matcher);
    const state_t *state = matcher->state;
    heap_reset(&matcher->devices_heap);
    heap_reset(&matcher->hwids_heap);
    matcher->marker = marker_detect(state);

    // Candidates point at their device records, so that table must not move once they exist.
    if (!heap_expand(&matcher->devices_heap, uint64_t{state_devices(state).size()} * sizeof(devicematch_t)))
        return;

    idhit_t *hits = nullptr;
    heap_t hits_heap;
    heap_init(&hits_heap, ID_MATCHER, &hits);
    const scopeguard_t free_hits([&] { heap_free(&hits_heap); });
    search_collection(matcher->collection, state, &hits_heap);

    int32_t next = 0;
    for (const device_t &record : state_devices(state)) {
        auto *device = heap_allocitem_ptr<devicematch_t>(&matcher->devices_heap);
        *device = {&record, state_getdriver(state, &record), matcher->hwids_heap.items, 0, 0};
        for (; next < hits_heap.items && hits[next].device == &record; next++)
            matcher_addcandidate(matcher, device, hits[next].entry, hits[next].position);
        if (device->count == 0) {
            device->status = devicematch_notfoundstatus(device, state);
            static_cast<void>(heap_allocitem_i(&matcher->hwids_heap));
        }
    }
}
