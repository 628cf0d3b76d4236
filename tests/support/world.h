// A made-up computer matched against made-up driverpacks, and the driver list that shows the result.
#pragma once

#include "app/loader.h"
#include "manager/manager.h"
#include "support/computer.h"
#include "support/infs.h"
#include "support/savedoptions.h"

#include <vector>

/// A bundle as the loader would hand it over: matched and sorted.
struct testbundle_t : bundle_t {
    explicit testbundle_t(const testcomputer_t &computer, const std::vector<testpack_t> &packs = {});
    ~testbundle_t();
    testbundle_t(const testbundle_t &) = delete;
    testbundle_t &operator=(const testbundle_t &) = delete;
};

/// While it lives, the built-in language and theme are loaded and `manager_cur` lists the bundle, filtered by
/// `filters` and laid out. The options are restored afterwards. One at a time; it does not hold `sync`.
struct world_t {
    explicit world_t(const testcomputer_t &computer, const std::vector<testpack_t> &packs = {});
    ~world_t();

    savedoptions_t options;
    testbundle_t bundle;
};

/// The index in `manager_cur` of a device's row for its best candidate, or for a later one.
/// Fails the test when there is none.
[[nodiscard]] int32_t world_findrow(std::wstring_view devicename, int candidate = 0);

/// That row, until the next list is built.
[[nodiscard]] drvitem_t *world_row(std::wstring_view devicename, int candidate = 0);
