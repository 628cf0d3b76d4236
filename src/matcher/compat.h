// Whether a driver that matches a device's ID is also right for this computer.
#pragma once

#include "matcher/matcher.h"

/// The folder tag for the motherboard's maker, such as "Acer_nb"; empty when the maker was not read.
[[nodiscard]] const char *marker_detect(const state_t *state);

/// False for a candidate from a notebook folder, unless this is a notebook of that maker.
[[nodiscard]] bool marker_notebookcheck(const entryref_t *candidate, const matcher_t *matcher);

/// Whether the first number of the INF's version, read as a version of Windows, fits this one.
[[nodiscard]] bool hwidmatch_checkdriverver(const entryref_t *candidate, const state_t *state);

/// The slot of the catalog whose OS attributes count on this computer; 0 when there is none.
[[nodiscard]] int catalog_getslot(const entryref_t *candidate, const state_t *state);

/// Whether those attributes list this version of Windows.
[[nodiscard]] bool catalog_matchesos(const entryref_t *candidate, const state_t *state);

/// The verdict, for a candidate whose `devicematch` and `decorscore` are set.
[[nodiscard]] compat_t hwidmatch_compat(const hwidmatch_t *candidate, const matcher_t *matcher);
