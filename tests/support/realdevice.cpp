#include "support/realdevice.h"

#include "foundation/guard.h"
#include "foundation/text.h"

#include <setupapi.h>

#include <algorithm>
#include <functional>
#include <utility>

// The setup class "Other devices", in which Windows keeps a device until it has a driver.
constexpr GUID unknown_class = {0x4d36e97e, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

using deviceaction_t = std::function<bool(HDEVINFO set, SP_DEVINFO_DATA *data)>;

static std::string_view terminated_bytes(const std::wstring &text)
{
    return {reinterpret_cast<const char *>(text.c_str()), (text.size() + 1) * sizeof(wchar_t)};
}

static bool with_device(const std::wstring &instance, const deviceaction_t &action)
{
    const HDEVINFO set = SetupDiCreateDeviceInfoList(nullptr, nullptr);
    const scopeguard_t destroy([&] { SetupDiDestroyDeviceInfoList(set); });
    SP_DEVINFO_DATA data = {};
    data.cbSize = sizeof data;
    return SetupDiOpenDeviceInfoW(set, instance.c_str(), nullptr, 0, &data) && action(set, &data);
}

static bool set_ids(HDEVINFO set, SP_DEVINFO_DATA *data, DWORD property, const std::vector<std::wstring> &ids)
{
    const std::wstring list = idlist_join(ids);
    return ids.empty() ||
           SetupDiSetDeviceRegistryPropertyW(set, data, property, reinterpret_cast<const BYTE *>(list.data()),
                                             list.size() * sizeof(wchar_t));
}

static bool create_device(const testdevice_t &device, const std::wstring &instance)
{
    const HDEVINFO set = SetupDiCreateDeviceInfoList(&unknown_class, nullptr);
    const scopeguard_t destroy([&] { SetupDiDestroyDeviceInfoList(set); });
    SP_DEVINFO_DATA data = {};
    data.cbSize = sizeof data;
    return SetupDiCreateDeviceInfoW(set, instance.c_str(), &unknown_class, device.name.c_str(), nullptr, 0,
                                    &data) &&
           set_ids(set, &data, SPDRP_HARDWAREID, device.hardwareids) &&
           set_ids(set, &data, SPDRP_COMPATIBLEIDS, device.compatibleids) &&
           SetupDiRegisterDeviceInfo(set, &data, 0, nullptr, nullptr, nullptr);
}

static bool create_driverkey(const testdevice_t &device, const std::wstring &instance)
{
    const testdriver_t &driver = *device.driver;
    const version_t &version = driver.version;
    const std::pair<const wchar_t *, std::wstring> values[] = {
        {L"DriverDesc", device.name},
        {L"ProviderName", driver.provider},
        {L"DriverDate", text_format(L"%d-%d-%d", version.month, version.day, version.year)},
        {L"DriverVersion",
         text_format(L"%d.%d.%d.%d", version.ver1, version.ver2, version.ver3, version.ver4)},
        {L"MatchingDeviceId", testdevice_matchingid(device)},
        {L"InfPath", driver.inf},
        {L"InfSection", driver.section},
        {L"InfSectionExt", driver.sectionext},
    };
    return std::ranges::all_of(values, [&](const auto &value) {
        return value.second.empty() ||
               realdevice_setdrivervalue(instance, value.first, REG_SZ, terminated_bytes(value.second));
    });
}

bool realdevice_add(const testdevice_t &device)
{
    const std::wstring instance = testdevice_instance(device);
    realdevice_remove(instance);
    return create_device(device, instance) && (!device.driver || create_driverkey(device, instance));
}

void realdevice_remove(const std::wstring &instance)
{
    with_device(instance, [](HDEVINFO set, SP_DEVINFO_DATA *data) { return SetupDiRemoveDevice(set, data); });
}

std::wstring realdevice_getdrivervalue(const std::wstring &instance, const wchar_t *name)
{
    wchar_t value[MAX_PATH + 1] = L"";
    with_device(instance, [&](HDEVINFO set, SP_DEVINFO_DATA *data) {
        const HKEY key = SetupDiOpenDevRegKey(set, data, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_QUERY_VALUE);
        if (key == INVALID_HANDLE_VALUE)
            return false;
        const scopeguard_t close([&] { RegCloseKey(key); });
        DWORD size = MAX_PATH * sizeof(wchar_t);
        return RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(value), &size) ==
               ERROR_SUCCESS;
    });
    return value;
}

bool realdevice_setdrivervalue(const std::wstring &instance, const wchar_t *name, DWORD type,
                               std::string_view bytes)
{
    return with_device(instance, [&](HDEVINFO set, SP_DEVINFO_DATA *data) {
        HKEY key = SetupDiOpenDevRegKey(set, data, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_SET_VALUE);
        if (key == INVALID_HANDLE_VALUE)
            key = SetupDiCreateDevRegKeyW(set, data, DICS_FLAG_GLOBAL, 0, DIREG_DRV, nullptr, nullptr);
        if (key == INVALID_HANDLE_VALUE)
            return false;
        const scopeguard_t close([&] { RegCloseKey(key); });
        return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE *>(bytes.data()),
                              bytes.size()) == ERROR_SUCCESS;
    });
}
