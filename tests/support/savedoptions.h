// The process-wide options, kept from one test for the next.
#pragma once

#include <functional>
#include <vector>

/// When it ends, `verbose` and every variable of foundation/options.h have the values they had at its start.
struct savedoptions_t {
    savedoptions_t();
    ~savedoptions_t();
    savedoptions_t(const savedoptions_t &) = delete;
    savedoptions_t &operator=(const savedoptions_t &) = delete;

    std::vector<std::function<void()>> restorers;
};
