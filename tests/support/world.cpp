/*
 * Builds the chain from a described computer to a laid out driver list, in which tests look up
 * rows. State and collection are filled before the matcher works on them, and the managers then
 * point at that matcher. The lookups go through the global `manager_cur`, so they need a living
 * world.
 */
#include "support/world.h"

#include "foundation/options.h"
#include "foundation/text.h"
#include "manager/layout.h"
#include "manager/selection.h"
#include "vault/vault.h"

#include <doctest/doctest.h>

testbundle_t::testbundle_t(const testcomputer_t &computer, const std::vector<testpack_t> &packs) : bundle_t{}
{
    state_init(&state);
    testcomputer_fill(computer, &state);
    collection_init(&collection, drp_dir, index_dir, output_dir, flags);
    for (const testpack_t &pack : packs)
        testpack_add(pack, &collection);
    matcher_init(&matcher, &state, &collection);
    matcher_populate(&matcher);
    matcher_sort(&matcher);
}

testbundle_t::~testbundle_t()
{
    matcher_free(&matcher);
    collection_free(&collection);
    state_free(&state);
}

world_t::world_t(const testcomputer_t &computer, const std::vector<testpack_t> &packs)
    : bundle(computer, packs)
{
    vault_init_all();
    for (manager_t &manager : managers)
        manager_init(&manager, &bundle.matcher);
    manager_cur = &managers[0];
    manager_populate(manager_cur);
    manager_filter(manager_cur, filters);
    manager_layout(manager_cur);
}

world_t::~world_t()
{
    // This body runs before the members are destroyed, so the managers are released while the
    // matcher they point to still exists.
    for (manager_t &manager : managers)
        manager_release(&manager);
    manager_cur = &managers[0];
}

int32_t world_findrow(std::wstring_view devicename, int candidate)
{
    for (const drvitem_t &row : manager_devicerows(manager_cur)) {
        const wchar_t *name = state_gettext(manager_cur->matcher->state, row.devicematch->device->DeviceDesc);
        // The countdown moves only on rows whose name matches, so candidate 1 gives the second
        // such row in list order.
        if (name == devicename && candidate-- == 0)
            return &row - manager_cur->items;
    }
    FAIL("the list has no such row of ", text_narrow(devicename));
    return 0;
}

drvitem_t *world_row(std::wstring_view devicename, int candidate)
{
    return &manager_cur->items[world_findrow(devicename, candidate)];
}
