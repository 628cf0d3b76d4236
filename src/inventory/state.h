// The description of one computer: its Windows, its hardware and the driver that each device runs.
// The records go into snapshot files exactly as they lie in memory. Strings are wide and are named by
// their byte offset in `text`, where 0 is the empty string.
#pragma once

#include "driverpacks/score.h"
#include "foundation/heap.h"
#include "foundation/version.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

/// Laid out as OSVERSIONINFOEXW.
struct platform_t {
    uint32_t size; ///< Less than the whole record when the fields after `update` are unknown.
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platformid;
    char16_t update[128];
    uint16_t servicepack_major;
    uint16_t servicepack_minor;
    uint16_t suitemask;
    uint8_t producttype;
    uint8_t reserved;
};
static_assert(sizeof(platform_t) == 284);

/// Laid out as SYSTEM_POWER_STATUS. A field with all bits set is unknown.
struct battery_t {
    uint8_t acline;
    uint8_t flags;
    uint8_t percent;
    uint8_t reserved;
    uint32_t lifetime; ///< Seconds.
    uint32_t fulllifetime;
};
static_assert(sizeof(battery_t) == 12);

/// A monitor's picture, in centimetres.
struct monitorsize_t {
    uint16_t height;
    uint16_t width;
};
static_assert(sizeof(monitorsize_t) == 4);

/// Laid out as the 32-bit SP_DEVINFO_DATA. Only the class means anything after the scan.
struct devinfo_t {
    uint32_t size;
    uint8_t classguid[16]; ///< See device_getclass.
    uint32_t devnode;
    uint32_t reserved;
};

constexpr int32_t NO_DRIVER = -1;

struct device_t {
    int32_t driver_index;
    int32_t DeviceDesc;
    int32_t HardwareID; ///< A list; see state_getids.
    int32_t CompatibleIDs;
    int32_t Driver; ///< The name of the driver's registry key.
    int32_t Mfg;
    int32_t FriendlyName;
    uint32_t Capabilities;
    uint32_t ConfigFlags;
    int32_t InstanceId;
    uint32_t status;    ///< DN_* bits.
    uint32_t problem;   ///< CM_PROB_*, or 0.
    uint32_t configret; ///< CR_*: how asking for `status` and `problem` went.
    devinfo_t devinfo;
};
static_assert(sizeof(device_t) == 80);

/// An installed driver: the values of its registry key, and how it ranks against its own INF.
struct driver_t {
    int32_t DriverDesc;
    int32_t ProviderName;
    int32_t DriverDate;
    int32_t DriverVersion;
    int32_t MatchingDeviceId;
    int32_t InfPath;
    int32_t InfSection;
    int32_t InfSectionExt;
    version_t version;
    int32_t catalogbits;
    int32_t featurescore;
    int32_t identifierscore;
};
static_assert(sizeof(driver_t) == 72);

struct state_t {
    platform_t platform;
    uint32_t locale;
    int32_t architecture; ///< 1 on 64-bit Windows, else 0.
    int32_t manuf;        ///< Of the motherboard, like `model` and `product`.
    int32_t model;
    int32_t product;
    int32_t monitors; ///< A 16-bit count and that many monitorsize_t.
    int32_t battery;  ///< A battery_t.
    int32_t windir;   ///< The folder of the installed INFs, ending in a backslash.
    int32_t temp;     ///< For display only: in a snapshot it is outside input.
    uint8_t reserved[800];

    // A snapshot holds the fields above, then the three tables.
    device_t *devices;
    heap_t devices_heap;
    driver_t *drivers;
    heap_t drivers_heap;
    uint8_t *text;
    heap_t text_heap;

    bool is_laptop;
};

constexpr size_t STATE_FIXED_SIZE = 1120;
static_assert(offsetof(state_t, devices) == STATE_FIXED_SIZE);

/// The state's heaps, in the order of a snapshot.
constexpr heap_t state_t::*state_tables[] = {&state_t::devices_heap, &state_t::drivers_heap,
                                             &state_t::text_heap};

/// The empty wide string at the start of `text`.
constexpr int32_t STATE_TEXT_PREFIX = sizeof(char16_t);

void state_init(state_t *state);
void state_free(state_t *state);

/// Puts the version and bitness that the user chose in place of the state's own.
void state_applyemulation(state_t *state);

inline std::span<device_t> state_devices(const state_t *state)
{
    return heap_items<device_t>(&state->devices_heap);
}

/// Null for a device without one.
inline driver_t *state_getdriver(const state_t *state, const device_t *device)
{
    return device->driver_index == NO_DRIVER ? nullptr : &state->drivers[device->driver_index];
}

inline target_t state_target(const state_t *state)
{
    return {state->platform.major, state->platform.minor, state->architecture};
}

inline const wchar_t *state_gettext(const state_t *state, int32_t offset)
{
    return reinterpret_cast<const wchar_t *>(state->text + offset);
}

/// The service-pack text.
inline const wchar_t *state_getupdate(const state_t *state)
{
    return reinterpret_cast<const wchar_t *>(state->platform.update);
}

/// The strings of an ID list; each is followed by its NUL.
[[nodiscard]] std::vector<std::wstring_view> state_getids(const state_t *state, int32_t list);

[[nodiscard]] battery_t state_getbattery(const state_t *state);
[[nodiscard]] std::vector<monitorsize_t> state_getmonitors(const state_t *state);

/// Appends bytes to `text` and returns their offset, or 0 when there is no memory.
[[nodiscard]] int32_t state_adddata(state_t *state, const void *data, size_t size);

/// Appends a string, or with NULs in it a list, and ends it so that it can be read as either.
[[nodiscard]] int32_t state_addtext(state_t *state, std::wstring_view text);

/// Appends a monitor table.
[[nodiscard]] int32_t state_addmonitors(state_t *state, std::span<const monitorsize_t> monitors);
