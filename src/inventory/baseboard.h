// The motherboard, as WMI knows it.
#pragma once

#include <string>

struct baseboard_t {
    std::wstring manufacturer;
    std::wstring model;
    std::wstring product;
};

/// Can take seconds. Failures go to standard output, and leave the texts empty.
[[nodiscard]] baseboard_t wmi_getbaseboard();
