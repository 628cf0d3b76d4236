// Scope guards: whatever has to be released is tied to the scope that acquired it.
#pragma once

#include <utility>

/// Runs its action when the scope ends: `const scopeguard_t close([&] { RegCloseKey(key); });`
template <typename action_t>
struct [[nodiscard]] scopeguard_t {
    explicit scopeguard_t(action_t on_exit) : action(std::move(on_exit)) {}
    scopeguard_t(const scopeguard_t &) = delete;
    scopeguard_t &operator=(const scopeguard_t &) = delete;
    ~scopeguard_t() { action(); }

    action_t action;
};
