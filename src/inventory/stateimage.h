// A state as one flat image: its fixed fields, then its three tables.
#pragma once

#include "foundation/buffer.h"
#include "inventory/state.h"

/// False when there is no memory for the image.
[[nodiscard]] bool state_saveimage(const state_t *state, buffer_t *image);

/// Replaces the state with the image.
/// False when any size, index, offset or terminator in it is unsound; the state is then left as it was.
[[nodiscard]] bool state_loadimage(state_t *state, bytes_t image);
