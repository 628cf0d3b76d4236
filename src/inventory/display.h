// The physical sizes of the monitors.
#pragma once

#include "inventory/state.h"

#include <vector>

/// One entry for each display adapter whose monitor's EDID tells its size.
[[nodiscard]] std::vector<monitorsize_t> display_getmonitors();

/// The size that an EDID gives; zero unless it is that of `model`, such as "DEL4065".
[[nodiscard]] monitorsize_t edid_getsize(bytes_t edid, std::wstring_view model);
