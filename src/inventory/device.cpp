#include "inventory/device.h"

#include "foundation/text.h"

#include <cfgmgr32.h>
#include <setupapi.h>

#include <algorithm>
#include <iterator>

constexpr wchar_t STANDARD_VGA_ID[] = L"PCI\\CC_0300";

devicestatus_t device_getstatus(const device_t *device)
{
    if (device->configret == CR_NO_SUCH_DEVINST || device->configret == CR_NO_SUCH_VALUE)
        return DEVICE_NOTPRESENT;
    if (device->status & DN_HAS_PROBLEM)
        return device->problem == CM_PROB_DISABLED ? DEVICE_DISABLED : DEVICE_PROBLEM;
    if (device->status & DN_PRIVATE_PROBLEM)
        return DEVICE_DRIVERPROBLEM;
    return device->status & DN_STARTED ? DEVICE_RUNNING : DEVICE_STOPPED;
}

GUID device_getclass(const device_t *device)
{
    return bytes_load<GUID>(device->devinfo.classguid);
}

std::wstring device_getclassname(const device_t *device)
{
    const GUID guid = device_getclass(device);
    wchar_t name[TEXT_MAX + 1] = L"";
    return SetupDiGetClassDescriptionW(&guid, name, std::size(name) - 1, nullptr) ? name : L"";
}

std::vector<std::wstring_view> device_getallids(const device_t *device, const state_t *state)
{
    std::vector<std::wstring_view> ids = state_getids(state, device->HardwareID);
    std::ranges::copy(state_getids(state, device->CompatibleIDs), std::back_inserter(ids));
    return ids;
}

bool device_hasproblem(const device_t *device)
{
    return device->problem != 0 && device->problem != CM_PROB_DISABLED;
}

bool device_ismissing(const device_t *device, const state_t *state)
{
    if (device->problem != 0)
        return device_hasproblem(device);
    const driver_t *driver = state_getdriver(state, device);
    return driver && text_equal_nocase(state_gettext(state, driver->MatchingDeviceId), STANDARD_VGA_ID);
}

static int32_t list_find(const state_t *state, int32_t list, std::wstring_view wanted)
{
    const std::vector<std::wstring_view> ids = state_getids(state, list);
    const auto found =
        std::ranges::find_if(ids, [&](std::wstring_view id) { return text_equal_nocase(id, wanted); });
    return found == ids.end() ? -1 : found - ids.begin();
}

idposition_t device_findmatchingid(const device_t *device, const state_t *state)
{
    const wchar_t *id = state_gettext(state, state_getdriver(state, device)->MatchingDeviceId);
    const int32_t pos = list_find(state, device->HardwareID, id);
    if (pos >= 0 || !device->CompatibleIDs)
        return {true, pos};
    return {false, list_find(state, device->CompatibleIDs, id)};
}

uint32_t score_installed(const driver_t *driver, const state_t *state)
{
    const bool nt = text_contains_nocase(state_gettext(state, driver->InfSectionExt), L".nt");
    return score_driver(state_target(state), driver->catalogbits, nt, driver->featurescore,
                        driver->identifierscore);
}
