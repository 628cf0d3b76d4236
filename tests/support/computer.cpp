/*
 * Turns the description of a made-up computer into the state that a scan would otherwise fill.
 * testcomputer_fill sets the platform, power and folder fields, then adds each device with its
 * driver, and detects a laptop last. Strings go into the state through add_text and add_ids, and
 * the records keep only the numbers these return. testcomputer_savesnapshot runs the same fill on
 * a temporary state and writes its image to a file.
 */
#include "support/computer.h"

#include "foundation/container.h"
#include "foundation/text.h"
#include "inventory/snapshot.h"
#include "inventory/stateimage.h"
#include "inventory/sysinfo.h"

#include <windows.h>

#include <cfgmgr32.h>

#include <algorithm>
#include <cwctype>

constexpr uint32_t LOCALE_ENGLISH_US = 0x409;

// A given instance wins; otherwise the name is upper-cased and whatever is not a digit or a letter
// up to Z becomes "_". "Example device" gives ROOT\EXAMPLE_DEVICE\0000, so two devices of one name
// would share an ID.
std::wstring testdevice_instance(const testdevice_t &device)
{
    if (!device.instance.empty())
        return device.instance;
    std::wstring name = text_upper(device.name);
    std::ranges::replace_if(
        name, [](wchar_t letter) { return letter > L'Z' || !std::iswalnum(letter); }, L'_');
    return L"ROOT\\" + name + L"\\0000";
}

// The device must have a driver, which is dereferenced unchecked.
std::wstring testdevice_matchingid(const testdevice_t &device)
{
    // Without hardware IDs there is no first one to fall back on, so the driver's own ID is
    // returned even when empty.
    const bool given = !device.driver->matchingid.empty() || device.hardwareids.empty();
    return given ? device.driver->matchingid : device.hardwareids.front();
}

// Each ID gets its NUL and the list one more: A and B become "A\0B\0\0", and an empty list is a
// single NUL.
std::wstring idlist_join(const std::vector<std::wstring> &ids)
{
    std::wstring list;
    for (const std::wstring &id : ids)
        list += id + L'\0';
    return list + L'\0';
}

static int32_t add_text(state_t *state, const std::wstring &text)
{
    return text.empty() ? 0 : state_addtext(state, text);
}

// The check comes before the join, since even an empty list joins to one NUL and would be stored
// as text.
static int32_t add_ids(state_t *state, const std::vector<std::wstring> &ids)
{
    return ids.empty() ? 0 : state_addtext(state, idlist_join(ids));
}

static int32_t add_driver(state_t *state, const testdevice_t &device)
{
    const testdriver_t &driver = *device.driver;
    const version_t &version = driver.version;
    const int32_t index = heap_allocitem_i(&state->drivers_heap);
    state->drivers[index] = {
        .DriverDesc = add_text(state, device.name),
        .ProviderName = add_text(state, driver.provider),
        .DriverDate = add_text(state, text_format(L"%d-%d-%d", version.month, version.day, version.year)),
        .DriverVersion = add_text(
            state, text_format(L"%d.%d.%d.%d", version.ver1, version.ver2, version.ver3, version.ver4)),
        .MatchingDeviceId = add_text(state, testdevice_matchingid(device)),
        .InfPath = add_text(state, driver.inf),
        .InfSection = add_text(state, driver.section),
        .InfSectionExt = add_text(state, driver.sectionext),
        .version = version,
        .catalogbits = driver.catalogbits,
        .featurescore = driver.featurescore,
        .identifierscore = driver.identifierscore,
    };
    return index;
}

static void add_device(state_t *state, const testdevice_t &device)
{
    auto *record = heap_allocitem_ptr<device_t>(&state->devices_heap);
    // The index ties the device to its record in state->drivers; NO_DRIVER marks a device without
    // one.
    record->driver_index = device.driver ? add_driver(state, device) : NO_DRIVER;
    record->DeviceDesc = add_text(state, device.name);
    record->HardwareID = add_ids(state, device.hardwareids);
    record->CompatibleIDs = add_ids(state, device.compatibleids);
    record->InstanceId = add_text(state, testdevice_instance(device));
    record->status = device.problem ? DN_HAS_PROBLEM : DN_STARTED;
    record->problem = device.problem;
    record->devinfo.size = sizeof record->devinfo;
    // A device keeps its driver key from one scan to the next, wherever it stands among the others.
    if (device.driver)
        record->Driver = add_text(state, L"{class}\\" + testdevice_instance(device));
}

void testcomputer_fill(const testcomputer_t &computer, state_t *state)
{
    state->platform.size = sizeof state->platform;
    // The last digit is the minor version: 61 splits into 6 and 1, 100 into 10 and 0.
    state->platform.major = computer.windows / 10;
    state->platform.minor = computer.windows % 10;
    state->platform.platformid = VER_PLATFORM_WIN32_NT;
    state->platform.producttype = VER_NT_WORKSTATION;
    state->locale = LOCALE_ENGLISH_US;
    state->architecture = computer.bits == 64;

    // The computer is on mains power either way. A percentage of 255 and lifetimes with all bits
    // set are how Windows reports unknown values.
    const battery_t battery = {.acline = 1,
                               .flags = computer.battery ? BATTERY_HIGH : BATTERY_ABSENT,
                               .percent = UINT8_MAX,
                               .reserved = 0,
                               .lifetime = UINT32_MAX,
                               .fulllifetime = UINT32_MAX};
    state->battery = state_adddata(state, &battery, sizeof battery);
    state->monitors = state_addmonitors(state, computer.monitors);
    state->windir = add_text(state, L"C:\\Windows\\inf\\");
    state->temp = add_text(state, L"C:\\Temp");
    state->manuf = add_text(state, computer.maker);

    for (const testdevice_t &device : computer.devices)
        add_device(state, device);
    // Runs last because the battery and the monitors, which decide the matter, must be in the
    // state by then.
    state_detectlaptop(state);
}

bool testcomputer_savesnapshot(const testcomputer_t &computer, const std::wstring &path)
{
    const teststate_t state(computer);
    buffer_t image;
    // If the image cannot be made, && stops before a file is written.
    return state_saveimage(&state, &image) &&
           container_write(path, SNAPSHOT_VERSION, true, buffer_bytes(&image));
}
