// Indexes in a form that people can read.
#pragma once

#include "driverpacks/collection.h"

/// Writes the report of every pack into the collection's `output_dir`. Packs whose names give one report
/// file, such as sub\x.7z and x_sub.7z, share it, each report after the other.
void collection_print(const collection_t *collection);

/// Logs the number of hardware IDs in each pack.
void collection_printstats(const collection_t *collection);
