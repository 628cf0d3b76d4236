// Filling a collection from the driverpack folder.
#pragma once

#include "driverpacks/collection.h"

#include <span>
#include <string_view>

/// Finds the packs under `driverpack_dir`, and loads each one's index or builds it. Clears FLAG_REINDEX.
void driverpack_genindex(collection_t *collection);

/// Parses the content of one INF file, 8-bit or UTF-16, into the pack. The content may be changed.
void driverpack_indexinf(driverpack_t *pack, std::string_view folder, std::string_view name,
                         std::span<char> content);
