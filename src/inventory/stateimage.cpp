#include "inventory/stateimage.h"

#include "foundation/guard.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

constexpr int32_t UNIT = sizeof(char16_t);

/// Where the last terminators of a text lie, so that no string has to be walked to know that it has one.
/// A string may start at an odd offset, so there is one of each for even and for odd offsets.
struct textlimits_t {
    const uint8_t *text;
    int32_t last_nul[UNIT] = {-1, -1};
    int32_t last_two_nuls[UNIT] = {-1, -1};
};

bool state_saveimage(const state_t *state, buffer_t *image)
{
    uint64_t size = STATE_FIXED_SIZE;
    for (const auto table : state_tables)
        size += heap_imagesize(&(state->*table));
    if (!buffer_alloc(image, size))
        return false;

    uint8_t *out = std::copy_n(reinterpret_cast<const uint8_t *>(state), STATE_FIXED_SIZE, image->data.get());
    for (const auto table : state_tables)
        out = heap_save(&(state->*table), out);
    return true;
}

static bool is_nul(const uint8_t *text, int32_t offset)
{
    return bytes_load<char16_t>(text + offset) == 0;
}

static textlimits_t text_findlimits(const heap_t *text)
{
    textlimits_t limits = {text->base};
    for (int32_t at = 0; at + UNIT <= text->used; at++) {
        if (!is_nul(text->base, at))
            continue;
        if (at >= UNIT && is_nul(text->base, at - UNIT))
            limits.last_two_nuls[at % UNIT] = at - UNIT;
        limits.last_nul[at % UNIT] = at;
    }
    return limits;
}

static bool are_strings(const textlimits_t *limits, std::initializer_list<int32_t> offsets)
{
    return std::ranges::all_of(offsets,
                               [&](int32_t at) { return at >= 0 && at <= limits->last_nul[at % UNIT]; });
}

static bool is_list(const textlimits_t *limits, int32_t at)
{
    return are_strings(limits, {at}) && (is_nul(limits->text, at) || at <= limits->last_two_nuls[at % UNIT]);
}

static bool is_room(const state_t *state, int32_t at, size_t size)
{
    return at >= 0 && at <= state->text_heap.used && size <= static_cast<size_t>(state->text_heap.used - at);
}

static bool monitors_aresound(const state_t *state)
{
    if (!is_room(state, state->monitors, sizeof(uint16_t)))
        return false;
    const auto count = bytes_load<uint16_t>(state->text + state->monitors);
    return is_room(state, state->monitors, sizeof count + count * sizeof(monitorsize_t));
}

static bool system_issound(const state_t *state, const textlimits_t *limits)
{
    return std::ranges::count(state->platform.update, u'\0') > 0 &&
           are_strings(limits, {state->manuf, state->model, state->product, state->windir, state->temp}) &&
           (!state->battery || is_room(state, state->battery, sizeof(battery_t))) && monitors_aresound(state);
}

static bool device_issound(const device_t &device, const state_t *state, const textlimits_t *limits)
{
    return device.driver_index >= NO_DRIVER && device.driver_index < state->drivers_heap.items &&
           are_strings(limits, {device.DeviceDesc, device.Driver, device.Mfg, device.FriendlyName,
                                device.InstanceId}) &&
           is_list(limits, device.HardwareID) && is_list(limits, device.CompatibleIDs);
}

static bool driver_issound(const driver_t &driver, const textlimits_t *limits)
{
    return are_strings(limits,
                       {driver.DriverDesc, driver.ProviderName, driver.DriverDate, driver.DriverVersion,
                        driver.MatchingDeviceId, driver.InfPath, driver.InfSection, driver.InfSectionExt});
}

static bool state_issound(const state_t *state)
{
    if (state->text_heap.used < STATE_TEXT_PREFIX || !is_nul(state->text, 0))
        return false;
    const textlimits_t limits = text_findlimits(&state->text_heap);
    return system_issound(state, &limits) &&
           std::ranges::all_of(
               state_devices(state),
               [&](const device_t &device) { return device_issound(device, state, &limits); }) &&
           std::ranges::all_of(heap_items<driver_t>(&state->drivers_heap),
                               [&](const driver_t &driver) { return driver_issound(driver, &limits); });
}

/// Takes the fields from `platform` to `temp`; `reserved` stays zero.
static void state_copyfixed(state_t *state, const void *source)
{
    std::memcpy(static_cast<void *>(state), source, offsetof(state_t, reserved));
}

bool state_loadimage(state_t *state, bytes_t image)
{
    if (image.size() < STATE_FIXED_SIZE)
        return false;
    state_t read;
    state_init(&read);
    const scopeguard_t free_leftover([&] { state_free(&read); });

    state_copyfixed(&read, image.data());
    const uint8_t *const end = image.data() + image.size();
    const uint8_t *in = image.data() + STATE_FIXED_SIZE;
    for (const auto table : state_tables)
        in = heap_load(&(read.*table), in, end);
    if (in != end || !state_issound(&read))
        return false;

    state_copyfixed(state, &read);
    for (const auto table : state_tables)
        heap_swap(&(state->*table), &(read.*table));
    return true;
}
