// Looking up the IDs of a computer's devices in the indexes of a collection.
#pragma once

#include "driverpacks/collection.h"
#include "driverpacks/entry.h"
#include "inventory/device.h"
#include "inventory/state.h"

/// An index entry that has one of a device's IDs.
struct idhit_t {
    const device_t *device;
    idposition_t position;
    entryref_t entry;
};

/// Fills an empty heap of idhit_t. The order is that of the devices, then of each one's hardware IDs and
/// compatible IDs, then of the packs, then of their entries.
void search_collection(const collection_t *collection, const state_t *state, heap_t *hits);
