// The INF parser.
#pragma once

#include "driverpacks/driverpack.h"

#include <span>
#include <string_view>

/// Appends the INF with its manufacturer lines, model lines and IDs to the pack. The text is 8-bit and is
/// changed in case as it is read. Nothing is shared between calls, so each pack may have its own thread.
void driverpack_parseinf(driverpack_t *pack, std::string_view folder, std::string_view name,
                         std::span<char> text);
