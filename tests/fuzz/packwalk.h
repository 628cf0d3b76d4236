// Reading a pack as the matcher, the list and the reports do.
#pragma once

#include "support/lonepack.h"

/// Reads every record and text, scores every entry and looks IDs up. Nothing may be added afterwards.
void fuzz_walkpack(driverpack_t *pack);

/// Finishes a pack that was parsed into, and walks it. Its image must load and be saved again unchanged.
void fuzz_finishpack(driverpack_t *pack);
