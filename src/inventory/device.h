// What follows from the records of one device and its installed driver.
#pragma once

#include "inventory/state.h"

#include <windows.h>

#include <string>

/// In the order of the language keys from STR_STATUS_NOTPRESENT on.
enum devicestatus_t : int {
    DEVICE_NOTPRESENT,
    DEVICE_DISABLED,
    DEVICE_PROBLEM,
    DEVICE_DRIVERPROBLEM,
    DEVICE_RUNNING,
    DEVICE_STOPPED,
};

[[nodiscard]] devicestatus_t device_getstatus(const device_t *device);

[[nodiscard]] GUID device_getclass(const device_t *device);

/// This computer's description of the device's setup class; empty when it has none.
[[nodiscard]] std::wstring device_getclassname(const device_t *device);

/// The hardware IDs followed by the compatible IDs.
[[nodiscard]] std::vector<std::wstring_view> device_getallids(const device_t *device, const state_t *state);

/// Whether the device reports a problem that a driver might mend: any but its having been disabled.
[[nodiscard]] bool device_hasproblem(const device_t *device);

/// Whether the device has a problem other than being disabled, or runs on the standard VGA driver.
[[nodiscard]] bool device_ismissing(const device_t *device, const state_t *state);

struct idposition_t {
    bool hardware; ///< In the hardware IDs, rather than the compatible ones.
    int32_t pos;   ///< -1 when the ID is in neither list.
};

/// Where the MatchingDeviceId of the device's driver stands in its lists. The device must have a driver.
[[nodiscard]] idposition_t device_findmatchingid(const device_t *device, const state_t *state);

/// The installed driver's score, to be compared with those of candidates.
[[nodiscard]] uint32_t score_installed(const driver_t *driver, const state_t *state);
