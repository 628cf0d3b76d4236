// The texts, bitmaps and programs that are built into the executable.
#pragma once

#include "foundation/buffer.h"
#include "foundation/resourceids.h"

/// The bytes of a RESTYPE_DATA resource, good for the whole run; empty, with a log line, when there is none.
[[nodiscard]] bytes_t get_resource(int id);
