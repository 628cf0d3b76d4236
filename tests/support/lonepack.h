// A pack outside any collection. Needs neither Windows nor the test framework, so the fuzzers use it too.
#pragma once

#include "driverpacks/driverpack.h"

/// An empty pack that frees itself.
struct lonepack_t : driverpack_t {
    explicit lonepack_t(std::wstring_view folder = L"d") { driverpack_init(this, folder, L"p.7z", nullptr); }
    ~lonepack_t() { driverpack_free(this); }
    lonepack_t(const lonepack_t &) = delete;
    lonepack_t &operator=(const lonepack_t &) = delete;
};
