// Devices that really exist in the Wine prefix, made through SetupAPI. Needs no test framework.
#pragma once

#include "support/computer.h"

#include <windows.h>

#include <string>
#include <string_view>

/// Adds the device in place of any with the same instance ID. With a driver it gets a driver key that holds
/// the driver's texts, date and version; no INF is installed. Wine keeps no problem number.
[[nodiscard]] bool realdevice_add(const testdevice_t &device);

/// Removes the device with its driver key. Does nothing when there is none.
void realdevice_remove(const std::wstring &instance);

/// A text value of the device's driver key, such as L"InfPath"; empty when there is none.
[[nodiscard]] std::wstring realdevice_getdrivervalue(const std::wstring &instance, const wchar_t *name);

/// Stores the bytes as they are in the device's driver key, which is created when it is missing.
[[nodiscard]] bool realdevice_setdrivervalue(const std::wstring &instance, const wchar_t *name, DWORD type,
                                             std::string_view bytes);

/// The device exists as long as this does.
struct realdevice_t {
    explicit realdevice_t(const testdevice_t &device)
        : instance(testdevice_instance(device)), added(realdevice_add(device))
    {
    }
    ~realdevice_t() { realdevice_remove(instance); }
    realdevice_t(const realdevice_t &) = delete;
    realdevice_t &operator=(const realdevice_t &) = delete;

    std::wstring instance;
    bool added;
};
