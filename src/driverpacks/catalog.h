// Catalog files, as far as they say for which versions of Windows a driver was signed.
#pragma once

#include "driverpacks/driverpack.h"
#include "foundation/buffer.h"

#include <string_view>

/// Files the catalog's longest OSAttr value, such as "2:6.0,2:6.1", for driverpack_genhashes.
void driverpack_parsecat(driverpack_t *pack, std::string_view folder, std::string_view name, bytes_t content);
