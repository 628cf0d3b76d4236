// The numbers that order one driver against another, for a given Windows.
#pragma once

#include "driverpacks/entry.h"

#include <cstdint>
#include <string_view>

/// The Windows that drivers are sought for.
struct target_t {
    uint32_t major;
    uint32_t minor;
    int32_t architecture; ///< 1 on 64-bit Windows, else 0.
};

/// major * 10 + minor.
[[nodiscard]] int64_t target_version(target_t target);

/// How well a decoration from decor_lookup fits: higher is better, 1 for none, 0 when it does not fit.
[[nodiscard]] int score_decor(int decor, target_t target);

/// What the tags in an INF's folder say: 1 when there is one, 2 more for the version, 4 for the architecture.
[[nodiscard]] int score_folder(target_t target, std::string_view folder);

/// How directly an ID matches, lower being better: from its position in the device's `hardware` or
/// compatible list and its position on the model line. Either may be -1, for one that was not found.
[[nodiscard]] int32_t score_rank(int32_t devicepos, bool hardware, int32_t infpos);

/// Bit n is set when the INF's [Version] field n names a catalog.
[[nodiscard]] int32_t score_catalogbits(const entryref_t *entry);

/// Signature, featurescore and rank in one number, lower being better. `nt` tells whether the install
/// section is decorated.
[[nodiscard]] uint32_t score_driver(target_t target, int32_t catalogbits, bool nt, int32_t featurescore,
                                    int32_t rank);

/// score_driver for an index entry.
[[nodiscard]] uint32_t score_candidate(const entryref_t *entry, target_t target, int32_t rank);
