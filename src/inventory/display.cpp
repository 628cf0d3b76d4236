#include "inventory/display.h"

#include "foundation/text.h"
#include "inventory/registry.h"

#include <iterator>

// Offsets in an EDID.
constexpr size_t EDID_MAKER = 8;
constexpr size_t EDID_PRODUCT = 10;
constexpr size_t EDID_WIDTH = 21;
constexpr size_t EDID_HEIGHT = 22;
constexpr size_t EDID_MAX = 256;

monitorsize_t edid_getsize(bytes_t edid, std::wstring_view model)
{
    if (edid.size() <= EDID_HEIGHT)
        return {};
    // Three letters of five bits each, big-endian; then the product code, little-endian.
    const int maker = edid[EDID_MAKER] << 8 | edid[EDID_MAKER + 1];
    const auto letter = [&](int shift) { return L'A' - 1 + (maker >> shift & 0x1F); };
    const std::wstring named = text_format(L"%c%c%c%04X", letter(10), letter(5), letter(0),
                                           bytes_load<uint16_t>(&edid[EDID_PRODUCT]));
    return named == model ? monitorsize_t{edid[EDID_HEIGHT], edid[EDID_WIDTH]} : monitorsize_t{};
}

/// The device ID of the adapter's active monitor, or else of its last one; empty when it has none.
static std::wstring display_findmonitor(const wchar_t *adapter)
{
    constexpr DWORD IN_USE = DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED;
    std::wstring id;
    DISPLAY_DEVICEW monitor = {};
    monitor.cb = sizeof monitor;
    for (DWORD i = 0; EnumDisplayDevicesW(adapter, i, &monitor, 0); i++) {
        id = monitor.DeviceID;
        if ((monitor.StateFlags & IN_USE) == IN_USE)
            break;
    }
    return id;
}

static bool instance_hasdriver(HKEY instance, std::wstring_view driverkey)
{
    wchar_t driver[MAX_PATH] = L"";
    DWORD size = sizeof driver - sizeof(wchar_t);
    return RegQueryValueExW(instance, L"Driver", nullptr, nullptr, reinterpret_cast<BYTE *>(driver), &size) ==
               ERROR_SUCCESS &&
           driver == driverkey;
}

static monitorsize_t instance_getsize(HKEY instance, std::wstring_view model)
{
    const regkey_t parameters = regkey_open(instance, L"Device Parameters", KEY_READ);
    uint8_t edid[EDID_MAX];
    DWORD size = sizeof edid;
    if (!parameters ||
        RegQueryValueExW(parameters.get(), L"EDID", nullptr, nullptr, edid, &size) != ERROR_SUCCESS)
        return {};
    return edid_getsize({edid, size}, model);
}

static bool size_isknown(monitorsize_t size)
{
    return size.height && size.width;
}

static monitorsize_t display_getmonitorsize(const wchar_t *adapter)
{
    // MONITOR\<model>\<driver key>
    const std::wstring id = display_findmonitor(adapter);
    const size_t model_start = id.find(L'\\') + 1;
    const size_t model_end = id.find(L'\\', model_start);
    if (model_end == std::wstring::npos)
        return {};
    const std::wstring model = id.substr(model_start, model_end - model_start);
    const regkey_t instances =
        regkey_open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" + model, KEY_READ);

    wchar_t name[MAX_PATH];
    for (DWORD i = 0; instances && RegEnumKeyW(instances.get(), i, name, std::size(name)) == ERROR_SUCCESS;
         i++) {
        const regkey_t instance = regkey_open(instances.get(), name, KEY_READ);
        if (!instance || !instance_hasdriver(instance.get(), id.substr(model_end + 1)))
            continue;
        if (const monitorsize_t size = instance_getsize(instance.get(), model); size_isknown(size))
            return size;
    }
    return {};
}

std::vector<monitorsize_t> display_getmonitors()
{
    std::vector<monitorsize_t> monitors;
    DISPLAY_DEVICEW adapter = {};
    adapter.cb = sizeof adapter;
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &adapter, 0); i++) {
        if (const monitorsize_t size = display_getmonitorsize(adapter.DeviceName); size_isknown(size))
            monitors.push_back(size);
    }
    return monitors;
}
