// The candidate drivers of every device of a state, found in a collection and ordered best first.
#pragma once

#include "driverpacks/collection.h"
#include "driverpacks/entry.h"
#include "inventory/state.h"

#include <span>

enum : int32_t {
    // A candidate's score against the installed driver's.
    STATUS_BETTER = 0x1,
    STATUS_SAME = 0x2,
    STATUS_WORSE = 0x4,

    STATUS_INVALID = 0x8,
    STATUS_MISSING = 0x10, ///< The device lacks its driver. Stands without a score, date or invalid bit.

    // A candidate's date against the installed driver's.
    STATUS_NEW = 0x20,
    STATUS_CURRENT = 0x40,
    STATUS_OLD = 0x80,

    // A device without candidates.
    STATUS_NF_MISSING = 0x100,
    STATUS_NF_UNKNOWN = 0x200,
    STATUS_NF_STANDARD = 0x400,

    STATUS_DUP = 0x800, ///< Repeats a candidate that is placed better.
};

enum compat_t : int32_t {
    COMPAT_NO,
    COMPAT_YES,
    COMPAT_SIGNED, ///< And its catalog lists this version of Windows.
};

/// One device.
struct devicematch_t {
    const device_t *device;
    const driver_t *driver; ///< Null when none is installed.
    int32_t start;          ///< Of its candidates in `hwids`.
    int32_t count;
    int32_t status; ///< One STATUS_NF_* when `count` is 0.
};

/// One candidate: an index entry, judged for one device.
struct hwidmatch_t : entryref_t {
    devicematch_t *devicematch;
    int32_t rank;
    int32_t decorscore;
    int32_t folderscore;
    compat_t compat;
    int32_t status;
    uint32_t score; ///< Lower is better.
};

/// No record moves once the matcher is sorted, so pointers to them are good until it is freed.
struct matcher_t {
    const state_t *state;
    const collection_t *collection;
    const char *marker;     ///< The folder tag of this machine's notebook drivers; see marker_detect.
    devicematch_t *devices; ///< In the state's order.
    heap_t devices_heap;
    hwidmatch_t *hwids; ///< A device without candidates takes one zeroed record.
    heap_t hwids_heap;
};

void matcher_init(matcher_t *matcher, const state_t *state, const collection_t *collection);
void matcher_free(matcher_t *matcher);

/// Finds and judges the candidates of every device.
void matcher_populate(matcher_t *matcher);

/// Orders each device's candidates and marks the duplicates.
void matcher_sort(matcher_t *matcher);

inline std::span<devicematch_t> matcher_devices(const matcher_t *matcher)
{
    return heap_items<devicematch_t>(&matcher->devices_heap);
}

inline std::span<hwidmatch_t> matcher_candidates(const matcher_t *matcher, const devicematch_t *device)
{
    return {matcher->hwids + device->start, static_cast<size_t>(device->count)};
}
