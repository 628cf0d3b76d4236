// Packs for the harnesses, and reading one as the matcher, the list and the reports do.
#pragma once

#include "driverpacks/driverpack.h"

/// An empty pack that frees itself.
struct fuzzpack_t : driverpack_t {
    explicit fuzzpack_t(std::wstring_view folder = L"d") { driverpack_init(this, folder, L"p.7z", nullptr); }
    ~fuzzpack_t() { driverpack_free(this); }
    fuzzpack_t(const fuzzpack_t &) = delete;
    fuzzpack_t &operator=(const fuzzpack_t &) = delete;
};

/// Reads every record and text, scores every entry and looks IDs up. Nothing may be added afterwards.
void fuzzpack_walk(driverpack_t *pack);

/// Finishes a pack that was parsed into, and walks it. Its image must load and be saved again unchanged.
void fuzzpack_finish(driverpack_t *pack);
