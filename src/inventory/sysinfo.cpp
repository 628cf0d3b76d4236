#include "inventory/sysinfo.h"

#include "foundation/log.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "inventory/baseboard.h"
#include "inventory/display.h"

#include <algorithm>
#include <bit>
#include <cmath>

constexpr double CM_PER_INCH = 2.54;
constexpr int WIDE_RATIO_PERCENT = 135;
constexpr int LARGEST_LAPTOP_INCHES = 18;
constexpr wchar_t AC_ADAPTER_ID[] = L"*ACPI0003";

double display_ratio(monitorsize_t size)
{
    return static_cast<double>(size.width) / size.height;
}

bool display_iswide(monitorsize_t size)
{
    return size.width * 100 > size.height * WIDE_RATIO_PERCENT;
}

double display_diagonal(monitorsize_t size)
{
    const double height = size.height;
    const double width = size.width;
    return std::sqrt(height * height + width * width) / CM_PER_INCH;
}

static bool state_hasacadapter(const state_t *state)
{
    for (const device_t &device : state_devices(state)) {
        for (const std::wstring_view id : state_getids(state, device.HardwareID)) {
            if (text_contains_nocase(id, AC_ADAPTER_ID))
                return true;
        }
    }
    return false;
}

/// Goes by the smallest monitor, in whole inches; among those of one size a wide one counts.
static bool monitors_fitlaptop(const std::vector<monitorsize_t> &monitors)
{
    const auto inches = [](monitorsize_t size) { return static_cast<int>(display_diagonal(size)); };
    const int smallest = inches(std::ranges::min(monitors, {}, inches));
    return smallest <= LARGEST_LAPTOP_INCHES && std::ranges::any_of(monitors, [&](monitorsize_t size) {
               return inches(size) == smallest && display_iswide(size);
           });
}

void state_detectlaptop(state_t *state)
{
    const bool portable = !(state_getbattery(state).flags & BATTERY_ABSENT) || state_hasacadapter(state);
    const std::vector<monitorsize_t> monitors = state_getmonitors(state);
    state->is_laptop = portable && (monitors.empty() || monitors_fitlaptop(monitors));
}

static battery_t system_getbattery()
{
    SYSTEM_POWER_STATUS status;
    if (!GetSystemPowerStatus(&status))
        return {UINT8_MAX, BATTERY_UNKNOWN, UINT8_MAX, 0, UINT32_MAX, UINT32_MAX};
    return std::bit_cast<battery_t>(status);
}

static void system_getplatform(platform_t *platform)
{
    for (const DWORD size : {sizeof(OSVERSIONINFOEXW), sizeof(OSVERSIONINFOW)}) {
        OSVERSIONINFOEXW info = {};
        info.dwOSVersionInfoSize = size;
        if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW *>(&info))) {
            *platform = std::bit_cast<platform_t>(info);
            return;
        }
    }
    print_error(GetLastError(), L"GetVersionEx()");
}

static bool system_is64bit()
{
    // A 32-bit process on 64-bit Windows finds the real architecture in the second variable.
    return text_equal_nocase(system_getenv(L"PROCESSOR_ARCHITECTURE"), L"AMD64") ||
           !system_getenv(L"PROCESSOR_ARCHITEW6432").empty();
}

void state_getsysinfo_fast(state_t *state)
{
    timer_start(&time_test);
    heap_reset(&state->devices_heap);
    heap_reset(&state->drivers_heap);
    heap_reset(&state->text_heap, STATE_TEXT_PREFIX);
    state->manuf = state->model = state->product = 0;

    const battery_t battery = system_getbattery();
    state->battery = state_adddata(state, &battery, sizeof battery);
    state->monitors = state_addmonitors(state, display_getmonitors());
    system_getplatform(&state->platform);
    state->locale = GetUserDefaultLCID();
    state->windir = state_addtext(state, system_getenv(L"windir") + L"\\inf\\");
    state->temp = state_addtext(state, system_getenv(L"TEMP"));
    state->architecture = system_is64bit();

    state_applyemulation(state);
    state_detectlaptop(state);
}

void state_getsysinfo_slow(state_t *state)
{
    timer_start(&time_sysinfo);
    const baseboard_t board = wmi_getbaseboard();
    state->manuf = state_addtext(state, board.manufacturer);
    state->product = state_addtext(state, board.product);
    state->model = state_addtext(state, board.model);
    timer_stop(&time_sysinfo);
}
