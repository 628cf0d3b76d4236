// Painting the rows of the list.
#pragma once

#include "manager/layout.h"

#include <windows.h>

/// How long the result of an installation keeps each of its two looks.
constexpr UINT BLINK_MS = 200;

/// Paints the list into a window of size `client` that is scrolled by `scroll` pixels, and returns the height
/// of its content. Rows outside the window cost next to nothing. The caller holds `sync`.
int manager_draw(const manager_t *manager, HDC hdc, SIZE client, int scroll, hit_t hover);
