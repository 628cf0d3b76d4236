// A pack's index as one flat image: its five tables, then the hash of hardware IDs.
#pragma once

#include "driverpacks/driverpack.h"
#include "foundation/buffer.h"

/// False when there is no memory for the image.
[[nodiscard]] bool driverpack_saveimage(const driverpack_t *pack, buffer_t *image);

/// Replaces the pack's tables with those of the image; the pack keeps its own folder and name.
/// False when any size, index, offset or INF path in it is unsound; the pack is then left as it was.
[[nodiscard]] bool driverpack_loadimage(driverpack_t *pack, bytes_t image);
