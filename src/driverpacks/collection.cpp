/*
 * Keeps the packs of one folder as single allocations, with a heap that holds only their pointers,
 * in the order they were added. The collection owns them: clearing deletes the packs, and freeing
 * clears first and then gives up the table.
 */
#include "driverpacks/collection.h"

#include <new>

void collection_init(collection_t *collection, const std::wstring &root, const std::wstring &index_folder,
                     const std::wstring &output_folder, uint32_t options)
{
    *collection = {
        .driverpack_dir = root, .index_dir = index_folder, .output_dir = output_folder, .flags = options};
    // Comes after the assignment, which resets both the heap and the table pointer given to it
    // here.
    heap_init(&collection->driverpack_heap, ID_DRIVERPACK, &collection->driverpack);
}

static void driverpack_delete(driverpack_t *pack)
{
    driverpack_free(pack);
    delete pack;
}

void collection_clear(collection_t *collection)
{
    for (driverpack_t *pack : collection_packs(collection))
        driverpack_delete(pack);
    // Last, since the loop above reads the pointers from this heap.
    heap_reset(&collection->driverpack_heap);
}

void collection_free(collection_t *collection)
{
    collection_clear(collection);
    heap_free(&collection->driverpack_heap);
}

driverpack_t *collection_addpack(collection_t *collection, std::wstring_view folder, std::wstring_view name)
{
    auto *pack = new (std::nothrow) driverpack_t;
    if (!pack)
        return nullptr;
    driverpack_t **slot = driverpack_init(pack, folder, name, collection)
                              ? heap_allocitem_ptr<driverpack_t *>(&collection->driverpack_heap)
                              : nullptr;
    // Either step may have failed. The pack can be freed even so, since driverpack_init resets it
    // before anything else.
    if (!slot) {
        driverpack_delete(pack);
        return nullptr;
    }
    *slot = pack;
    return pack;
}

bool driverpack_isloose(const driverpack_t *pack)
{
    const std::span<driverpack_t *> packs = collection_packs(pack->collection);
    return !packs.empty() && packs.front() == pack;
}

void collection_report(const collection_t *collection, const indexprogress_t &progress)
{
    if (collection->report)
        collection->report(&progress);
}
