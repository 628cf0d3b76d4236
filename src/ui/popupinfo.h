// The popups about the computer and about the program. Each draws itself and returns the size that it needs.
#pragma once

#include "inventory/state.h"

#include <windows.h>

[[nodiscard]] SIZE popup_sysinfo(const state_t *state, HDC hdc);
[[nodiscard]] SIZE popup_about(HDC hdc);
