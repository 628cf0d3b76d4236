// A driver's date and version.
#pragma once

#include <cstdint>

/// Stored in index and snapshot files. An INF without DriverVer has `year` and `ver1` of -1.
struct version_t {
    int32_t day;
    int32_t month;
    int32_t year;
    int32_t ver1;
    int32_t ver2;
    int32_t ver3;
    int32_t ver4;
};
static_assert(sizeof(version_t) == 28);

/// Positive when a's date is later, negative when it is earlier, else 0.
[[nodiscard]] int version_comparedate(const version_t *a, const version_t *b);

/// Positive when a's version is higher, negative when it is lower, else 0.
[[nodiscard]] int version_comparenum(const version_t *a, const version_t *b);
