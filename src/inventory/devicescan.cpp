#include "inventory/devicescan.h"

#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/parse.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "inventory/installedinfs.h"
#include "inventory/registry.h"
#include "inventory/sysinfo.h"

#include <cfgmgr32.h>
#include <setupapi.h>

#include <bit>

struct textproperty_t {
    DWORD code;
    int32_t device_t::*field;
};

constexpr textproperty_t text_properties[] = {
    {SPDRP_DEVICEDESC, &device_t::DeviceDesc},
    {SPDRP_HARDWAREID, &device_t::HardwareID},
    {SPDRP_COMPATIBLEIDS, &device_t::CompatibleIDs},
    {SPDRP_DRIVER, &device_t::Driver},
    {SPDRP_MFG, &device_t::Mfg},
    {SPDRP_FRIENDLYNAME, &device_t::FriendlyName},
};

struct drivervalue_t {
    const wchar_t *name;
    int32_t driver_t::*field;
};

constexpr drivervalue_t driver_values[] = {
    {L"DriverDesc", &driver_t::DriverDesc},
    {L"ProviderName", &driver_t::ProviderName},
    {L"DriverDate", &driver_t::DriverDate},
    {L"DriverVersion", &driver_t::DriverVersion},
    {L"MatchingDeviceId", &driver_t::MatchingDeviceId},
    {L"InfPath", &driver_t::InfPath},
    {L"InfSection", &driver_t::InfSection},
    {L"InfSectionExt", &driver_t::InfSectionExt},
};

/// A registry value or device property. Any program can have written it, so it need not have the type or
/// the terminator that it should.
struct rawvalue_t {
    bool present = false;
    DWORD type = REG_NONE;
    DWORD size = 0;
    std::wstring units;
};

struct scan_t {
    state_t *state;
    HDEVINFO set;
    SP_DEVINFO_DATA info; ///< Of the device being read.
    installedinfs_t infs;
};

/// Zeroed room for the value's `size` bytes, rounded up to whole characters.
static BYTE *rawvalue_room(rawvalue_t *value)
{
    value->units.assign(value->size / sizeof(wchar_t) + 1, L'\0');
    return reinterpret_cast<BYTE *>(value->units.data());
}

static int32_t rawvalue_totext(const rawvalue_t &value, state_t *state)
{
    return value.present && value.type != REG_DWORD ? state_addtext(state, value.units) : 0;
}

static uint32_t rawvalue_tonumber(const rawvalue_t &value)
{
    const bool is_number = value.present && value.type == REG_DWORD && value.size == sizeof(uint32_t);
    return is_number ? bytes_load<uint32_t>(value.units.data()) : 0;
}

static rawvalue_t read_device_property(scan_t *scan, DWORD code)
{
    rawvalue_t value;
    const auto query = [&](BYTE *room, DWORD room_size) -> DWORD {
        const BOOL read = SetupDiGetDeviceRegistryPropertyW(scan->set, &scan->info, code, &value.type, room,
                                                            room_size, &value.size);
        return read ? ERROR_SUCCESS : GetLastError();
    };

    DWORD error = query(nullptr, 0);
    if (error == ERROR_INVALID_DATA)
        return value;
    if (error == ERROR_SUCCESS || error == ERROR_INSUFFICIENT_BUFFER)
        error = query(rawvalue_room(&value), value.size);
    value.present = error == ERROR_SUCCESS;
    if (!value.present) {
        log("Property %d\n", code);
        print_error(error, L"read_device_property()");
    }
    return value;
}

static rawvalue_t read_reg_val(HKEY key, const wchar_t *name)
{
    rawvalue_t value;
    const wchar_t *step = L"RegQueryValueEx()";
    LONG error = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &value.size);
    if (error == ERROR_FILE_NOT_FOUND)
        return value;
    if (error == ERROR_SUCCESS) {
        step = L"read_reg_val()";
        error = RegQueryValueExW(key, name, nullptr, &value.type, rawvalue_room(&value), &value.size);
    }
    value.present = error == ERROR_SUCCESS;
    if (!value.present) {
        log("Key %ws\n", name);
        print_error(error, step);
    }
    return value;
}

static int32_t scan_readinstanceid(scan_t *scan)
{
    DWORD length = 0;
    SetupDiGetDeviceInstanceIdW(scan->set, &scan->info, nullptr, 0, &length);
    std::wstring id(length, L'\0');
    if (!SetupDiGetDeviceInstanceIdW(scan->set, &scan->info, id.data(), length, nullptr))
        return 0;
    return state_addtext(scan->state, id);
}

static void scan_readstatus(const scan_t *scan, device_t *device)
{
    ULONG status = 0;
    ULONG problem = 0;
    device->configret = CM_Get_DevNode_Status(&status, &problem, scan->info.DevInst, 0);
    device->status = status;
    device->problem = problem;
    if (device->configret != CR_SUCCESS)
        log("Error %d with CM_Get_DevNode_Status()\n", device->configret);
}

static void scan_readdriver(scan_t *scan, device_t *device)
{
    state_t *state = scan->state;
    const std::wstring keyname = state_gettext(state, device->Driver);
    if (keyname.empty())
        return;
    LONG error = ERROR_SUCCESS;
    const regkey_t key =
        regkey_open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Class\\" + keyname,
                    KEY_QUERY_VALUE, &error);
    if (!key) {
        if (error != ERROR_FILE_NOT_FOUND)
            print_error(error, L"RegOpenKeyEx()");
        return;
    }

    const int32_t index = heap_allocitem_i(&state->drivers_heap);
    if (index == HEAP_REFUSED)
        return;
    device->driver_index = index;
    driver_t *driver = &state->drivers[index];
    for (const drivervalue_t &value : driver_values)
        driver->*value.field = rawvalue_totext(read_reg_val(key.get(), value.name), state);

    installedinfs_rank(&scan->infs, device, state);
    parse_getdate(text_narrow(state_gettext(state, driver->DriverDate)), &driver->version);
    parse_getver(text_narrow(state_gettext(state, driver->DriverVersion)), &driver->version);
}

static void scan_readdevice(scan_t *scan)
{
    auto *device = heap_allocitem_ptr<device_t>(&scan->state->devices_heap);
    if (!device)
        return;
    device->driver_index = NO_DRIVER;
    device->devinfo = std::bit_cast<devinfo_t>(scan->info);
    device->InstanceId = scan_readinstanceid(scan);
    for (const textproperty_t &property : text_properties)
        device->*property.field = rawvalue_totext(read_device_property(scan, property.code), scan->state);
    device->Capabilities = rawvalue_tonumber(read_device_property(scan, SPDRP_CAPABILITIES));
    device->ConfigFlags = rawvalue_tonumber(read_device_property(scan, SPDRP_CONFIGFLAGS));
    scan_readstatus(scan, device);
    scan_readdriver(scan, device);
}

static void scan_readdevices(state_t *state)
{
    scan_t scan = {
        state, SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT), {}, {}};
    if (scan.set == INVALID_HANDLE_VALUE) {
        print_error(GetLastError(), L"SetupDiGetClassDevs()");
        return;
    }
    installedinfs_init(&scan.infs);
    const scopeguard_t free_scan([&] {
        installedinfs_free(&scan.infs);
        SetupDiDestroyDeviceInfoList(scan.set);
    });

    scan.info.cbSize = sizeof scan.info;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(scan.set, i, &scan.info); i++)
        scan_readdevice(&scan);
    if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_ITEMS)
        print_error(error, L"SetupDiEnumDeviceInfo()");
}

void state_scandevices(state_t *state)
{
    timer_start(&time_devicescan);
    heap_reset(&state->devices_heap);
    heap_reset(&state->drivers_heap);
    scan_readdevices(state);
    state_detectlaptop(state);
    timer_stop(&time_devicescan);
}
