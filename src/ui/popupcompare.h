// The popup that sets a row's candidate beside the device's installed driver, and colours what is better.
#pragma once

#include "manager/manager.h"

#include <windows.h>

/// Draws it for the device row at `index`, and returns the size that it needs. The caller holds `sync`.
[[nodiscard]] SIZE popup_drvcmp(const manager_t *manager, int32_t index, HDC hdc, SIZE client);
