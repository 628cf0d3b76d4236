#include "matcher/search.h"

#include "foundation/bytestring.h"
#include "foundation/guard.h"
#include "foundation/text.h"

#include <algorithm>
#include <tuple>

struct soughtid_t {
    const device_t *device;
    idposition_t position;
    std::wstring_view text;
    uint32_t code;
};

static std::string id_asindexed(std::wstring_view text)
{
    std::string id = text_narrow(text);
    strtoupper(id);
    return id;
}

static void sought_addlist(heap_t *sought, const state_t *state, const device_t *device, bool hardware)
{
    int32_t pos = 0;
    for (const std::wstring_view text :
         state_getids(state, hardware ? device->HardwareID : device->CompatibleIDs)) {
        if (auto *id = heap_allocitem_ptr<soughtid_t>(sought))
            *id = {device, {hardware, pos++}, text, hash_getcode(id_asindexed(text))};
    }
}

static void search_pack(driverpack_t *pack, const soughtid_t *id, heap_t *hits)
{
    bool found = false;
    intptr_t index = hash_find(&pack->indexes, hash_codekey(&id->code), &found);
    if (!found)
        return;
    const std::string text = id_asindexed(id->text);
    for (; found; index = hash_findnext_ex(&pack->indexes, &found)) {
        // The index holds only codes, and among similar IDs about one in a thousand shares its code.
        const entryref_t entry = {pack, index};
        if (text != hwidmatch_gethwid(&entry))
            continue;
        if (auto *hit = heap_allocitem_ptr<idhit_t>(hits))
            *hit = {id->device, id->position, entry};
    }
}

void search_collection(const collection_t *collection, const state_t *state, heap_t *hits)
{
    soughtid_t *ids = nullptr;
    heap_t ids_heap;
    heap_init(&ids_heap, ID_MATCHER, &ids);
    const scopeguard_t free_ids([&] { heap_free(&ids_heap); });
    for (const device_t &device : state_devices(state)) {
        sought_addlist(&ids_heap, state, &device, true);
        sought_addlist(&ids_heap, state, &device, false);
    }

    // A search spends its time waiting for memory. One pack's index fits the processor's cache; all do not.
    for (driverpack_t *pack : collection_packs(collection)) {
        hash_prefetch(&pack->indexes);
        for (const soughtid_t &id : heap_items<soughtid_t>(&ids_heap))
            search_pack(pack, &id, hits);
    }
    std::ranges::stable_sort(heap_items<idhit_t>(hits), {}, [](const idhit_t &hit) {
        return std::tuple(hit.device, !hit.position.hardware, hit.position.pos);
    });
}
