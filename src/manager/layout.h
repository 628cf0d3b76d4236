// Where the rows stand, how they glide there, and which of them a point is over.
#pragma once

#include "manager/manager.h"

enum hitzone_t : int {
    ZONE_NONE = -1,
    ZONE_BODY,
    ZONE_CHECKBOX,
    ZONE_EXPANDER
};

// Values of `hit_t::index` that are no row.
constexpr int32_t HIT_BETWEEN = -1;
constexpr int32_t HIT_OUTSIDE = -2;

struct hit_t {
    int32_t index;
    hitzone_t zone;

    bool operator==(const hit_t &) const = default;
};

/// Gives every row its target and starts the animation. For after every change of what is shown.
void manager_layout(manager_t *manager);

/// Moves the rows to where they are at tick count `now`. True as long as the list needs repainting.
bool manager_animate(manager_t *manager, uint32_t now);

/// The line under which scrolled rows disappear: the position of the last pinned row shown, or 0.
[[nodiscard]] int manager_pinnedline(const manager_t *manager);

/// For a point in the list window, when that is scrolled by `scroll` pixels. Main thread only.
[[nodiscard]] hit_t manager_hittest(const manager_t *manager, int x, int y, int scroll);
