// The image in a snapshot file.

#include "foundation/guard.h"
#include "fuzz/checks.h"
#include "inventory/stateimage.h"

#include <initializer_list>

/// Returns the position after the terminator. The state's own accessors take its text for wchar_t, which is
/// wider on the host, so strings and lists are read here as they read them on Windows.
static const uint8_t *skip_string(const uint8_t *at)
{
    while (bytes_load<char16_t>(at) != 0)
        at += sizeof(char16_t);
    return at + sizeof(char16_t);
}

static void walk_strings(const state_t *state, std::initializer_list<int32_t> offsets)
{
    for (const int32_t offset : offsets)
        fuzz_use(skip_string(state->text + offset) - state->text);
}

static void walk_list(const state_t *state, int32_t list)
{
    const uint8_t *at = state->text + list;
    while (bytes_load<char16_t>(at) != 0)
        at = skip_string(at);
    fuzz_use(at - state->text);
}

static void walk_driver(const state_t *state, const driver_t *driver)
{
    walk_strings(state,
                 {driver->DriverDesc, driver->ProviderName, driver->DriverDate, driver->DriverVersion,
                  driver->MatchingDeviceId, driver->InfPath, driver->InfSection, driver->InfSectionExt});
    fuzz_use(version_comparedate(&driver->version, &state->drivers[0].version));
    fuzz_use(version_comparenum(&driver->version, &state->drivers[0].version));
    fuzz_use(score_driver(state_target(state), driver->catalogbits, true, driver->featurescore,
                          driver->identifierscore));
}

static void walk_state(const state_t *state)
{
    for (const auto table : state_tables)
        fuzz_fence(&(state->*table));

    const std::u16string_view update(state->platform.update, std::size(state->platform.update));
    fuzz_require(update.find(u'\0') != update.npos, "the service-pack text ends within its field");
    walk_strings(state, {state->manuf, state->model, state->product, state->windir, state->temp});
    fuzz_use(state_getbattery(state).fulllifetime);
    fuzz_use(state_getmonitors(state).size());
    fuzz_use(score_decor(0, state_target(state)));
    fuzz_use(score_folder(state_target(state), "7x64\\"));

    for (const device_t &device : state_devices(state)) {
        walk_strings(state,
                     {device.DeviceDesc, device.Driver, device.Mfg, device.FriendlyName, device.InstanceId});
        walk_list(state, device.HardwareID);
        walk_list(state, device.CompatibleIDs);
        if (const driver_t *driver = state_getdriver(state, &device))
            walk_driver(state, driver);
    }
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    state_t state;
    state_init(&state);
    const scopeguard_t free_state([&] { state_free(&state); });
    if (!state_loadimage(&state, {data, size})) {
        fuzz_require(state_devices(&state).empty(), "a refused image leaves the state as it was");
        return 0;
    }

    buffer_t again;
    fuzz_require(state_saveimage(&state, &again) && state_loadimage(&state, buffer_bytes(&again)),
                 "a loaded state can be saved and loaded again");
    walk_state(&state);
    return 0;
}
