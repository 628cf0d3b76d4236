// Painting the panels.
#pragma once

#include "manager/manager.h"

#include <windows.h>

/// Draws every panel that is shown, with the row under `cursor` highlighted. The caller holds `sync`.
void panels_draw(HDC hdc, const manager_t *manager, POINT cursor);
