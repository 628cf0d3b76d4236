// The popup that lists every candidate of a device, with the numbers that rank them.
#pragma once

#include "manager/manager.h"

#include <windows.h>

/// Draws it for the device row at `index`, shifted sideways by `hscroll`, and returns the size that it needs.
/// `frame` is the popup's place on the screen; the rows that fall below it are left out, but count for the
/// size. The caller holds `sync`.
[[nodiscard]] SIZE popup_drvlist(const manager_t *manager, int32_t index, HDC hdc, const RECT &frame,
                                 int hscroll);
