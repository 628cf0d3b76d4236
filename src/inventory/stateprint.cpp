#include "inventory/stateprint.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "inventory/describe.h"
#include "inventory/device.h"
#include "inventory/sysinfo.h"

/// By devicestatus_t. The log stays English whatever the interface speaks.
constexpr const char *status_formats[] = {
    "Device is not present",
    "Device is disabled",
    "The device has the following problem: %d",
    "The driver reported a problem with the device",
    "Driver is running",
    "Device is currently stopped",
};

struct batterytag_t {
    uint8_t bits;
    const char *tag;
};

constexpr batterytag_t battery_tags[] = {
    {BATTERY_HIGH, "[high]"},         {BATTERY_LOW, "[low]"},           {BATTERY_CRITICAL, "[critical]"},
    {BATTERY_CHARGING, "[charging]"}, {BATTERY_ABSENT, "[no battery]"}, {BATTERY_UNKNOWN, "[unknown]"},
};

static void state_printwindows(const state_t *state)
{
    const platform_t *platform = &state->platform;
    log("Windows\n");
    log("  Version:     %ws (%d.%d.%d)\n", get_winverstr(state), platform->major, platform->minor,
        platform->build);
    log("  PlatformId:  %d\n", platform->platformid);
    log("  Update:      %ws\n", state_getupdate(state));
    if (platform->size == sizeof *platform) {
        log("  ServicePack: %d.%d\n", platform->servicepack_major, platform->servicepack_minor);
        log("  SuiteMask:   %d\n", platform->suitemask);
        log("  ProductType: %d\n", platform->producttype);
    }
}

static void battery_print(const battery_t &battery)
{
    constexpr const char *acline_names[] = {"Offline", "Online"};
    log("\nBattery\n");
    log("  AC_Status:   %s\n",
        battery.acline < std::size(acline_names) ? acline_names[battery.acline] : "Unknown");
    log("  Flags:       %d", battery.flags);
    for (const batterytag_t &tag : battery_tags) {
        if ((battery.flags & tag.bits) == tag.bits)
            log("%s", tag.tag);
    }
    log("\n");
    if (battery.percent != UINT8_MAX)
        log("  Charged:      %d\n", battery.percent);
    if (battery.lifetime != UINT32_MAX)
        log("  LifeTime:     %d mins\n", battery.lifetime / 60);
    if (battery.fulllifetime != UINT32_MAX)
        log("  FullLifeTime: %d mins\n", battery.fulllifetime / 60);
}

static void state_printsystem(const state_t *state)
{
    state_printwindows(state);

    log("\nEnvironment\n");
    log("  windir:      %ws\n", state_gettext(state, state->windir));
    log("  temp:        %ws\n", state_gettext(state, state->temp));

    log("\nMotherboard\n");
    log("  Product:     %ws\n", state_gettext(state, state->product));
    log("  Model:       %ws\n", state_gettext(state, state->model));
    log("  Manuf:       %ws\n", state_gettext(state, state->manuf));

    battery_print(state_getbattery(state));

    log("\nMonitors\n");
    for (const monitorsize_t size : state_getmonitors(state)) {
        log("  %dcmx%dcm (%.1fin)\t%.3f %s\n", size.height, size.width, display_diagonal(size),
            display_ratio(size), display_iswide(size) ? "wide" : "");
    }

    log("\nMisc\n");
    log("  Type:        %s\n", state->is_laptop ? "Laptop" : "Desktop");
    log("  Locale:      %X\n", state->locale);
    log("  CPU_Arch:    %s\n", state->architecture == 1 ? "64-bit" : "32-bit");
    log("\n");
}

void device_print(const device_t *device, const state_t *state)
{
    log("DeviceInfo\n");
    log("##Name:#########%ws\n", state_gettext(state, device->DeviceDesc));
    log("##Status:#######%s\n",
        text_format(status_formats[device_getstatus(device)], device->problem).c_str());
    log("##Manufacturer:#%ws\n", state_gettext(state, device->Mfg));
    log("##HWID_reg######%ws\n", state_gettext(state, device->Driver));
    log("##Class:########%ws\n", device_getclassname(device).c_str());
    log("##Location:#####\n");
    log("##ConfigFlags:##%d\n", device->ConfigFlags);
    log("##Capabilities:#%d\n", device->Capabilities);
}

static void driver_print(const driver_t *driver, const state_t *state)
{
    log("##Name:#####%ws\n", state_gettext(state, driver->DriverDesc));
    log("##Provider:#%ws\n", state_gettext(state, driver->ProviderName));
    log("##Date:#####%ws\n", date_tostr(state, &driver->version).c_str());
    log("##Version:##%ws\n", version_numbers(&driver->version).c_str());
    log("##HWID:#####%ws\n", state_gettext(state, driver->MatchingDeviceId));
    log("##inf:######%ws%ws,%ws%ws\n", state_gettext(state, state->windir),
        state_gettext(state, driver->InfPath), state_gettext(state, driver->InfSection),
        state_gettext(state, driver->InfSectionExt));
    log("##Score:####%08X %04x\n", score_installed(driver, state), driver->identifierscore);
}

void device_printwithdriver(const device_t *device, const state_t *state)
{
    device_print(device, state);
    log("DriverInfo\n");
    if (const driver_t *driver = state_getdriver(state, device))
        driver_print(driver, state);
    else
        log("##NoDriver\n");
}

static void list_print(const state_t *state, const char *heading, int32_t list)
{
    log("%s\n", heading);
    for (const std::wstring_view id : state_getids(state, list))
        log("  %ws\n", id.data());
}

static void device_printids(const device_t *device, const state_t *state)
{
    list_print(state, device->HardwareID ? "HardwareID" : "NoID", device->HardwareID);
    if (device->CompatibleIDs)
        list_print(state, "CompatibleID", device->CompatibleIDs);
}

void state_print(const state_t *state)
{
    if (verbose & LOG_VERBOSE_SYSINFO)
        state_printsystem(state);
    if (!(verbose & LOG_VERBOSE_DEVICES))
        return;
    for (const device_t &device : state_devices(state)) {
        device_printwithdriver(&device, state);
        device_printids(&device, state);
        log("\n\n");
    }
}
