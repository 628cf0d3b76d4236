// Ranking installed drivers against their own INFs, so that they can be scored as candidates are.
#pragma once

#include "driverpacks/driverpack.h"
#include "inventory/state.h"

#include <map>
#include <string>

/// What an installed INF says about one ID.
struct inf_cacheentry_t {
    int32_t catalogbits = 0;
    int32_t featurescore = 0;
    int32_t infpos = -1; ///< On its model line; -1 when the INF does not have it.
};

/// The INFs that one scan has read.
struct installedinfs_t {
    driverpack_t pack;
    std::map<std::wstring, inf_cacheentry_t> inf_cache; ///< By INF path and ID: many devices are alike.
};

void installedinfs_init(installedinfs_t *infs);
void installedinfs_free(installedinfs_t *infs);

/// Sets `catalogbits`, `featurescore` and `identifierscore` of the device's driver.
void installedinfs_rank(installedinfs_t *infs, const device_t *device, state_t *state);
