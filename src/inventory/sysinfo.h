// The facts about this computer other than its devices.
#pragma once

#include "inventory/state.h"

/// Bits of `battery_t::flags`.
enum : uint8_t {
    BATTERY_HIGH = 0x1,
    BATTERY_LOW = 0x2,
    BATTERY_CRITICAL = 0x4,
    BATTERY_CHARGING = 0x8,
    BATTERY_ABSENT = 0x80,
    BATTERY_UNKNOWN = 0xFF, ///< All bits at once.
};

/// Power, monitors, Windows version, locale, folders and bitness. Drops all that the state held.
void state_getsysinfo_fast(state_t *state);

/// The motherboard, which takes a WMI query.
void state_getsysinfo_slow(state_t *state);

/// Sets `is_laptop` from the state's battery, monitors and devices.
void state_detectlaptop(state_t *state);

/// Width to height.
[[nodiscard]] double display_ratio(monitorsize_t size);
[[nodiscard]] bool display_iswide(monitorsize_t size);

/// In inches.
[[nodiscard]] double display_diagonal(monitorsize_t size);
