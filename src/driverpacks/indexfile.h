// The index files, one for each driverpack, by which later runs need not open the archives.
#pragma once

#include "driverpacks/collection.h"

#include <string>

constexpr int32_t INDEX_VERSION = 0x203;

/// The path in `folder` of the pack's index file ("bin") or report ("txt").
[[nodiscard]] std::wstring driverpack_getindexname(const driverpack_t *pack, const std::wstring &folder,
                                                   const wchar_t *extension);

/// Sets `name_shared` on packs whose index files would be one and the same, as with "a b.7z" and "a_b.7z".
void collection_marksharednames(collection_t *collection);

/// Whether the pack has an index file that it may use, going by the header alone.
[[nodiscard]] bool driverpack_checkindex(const driverpack_t *pack);

/// Replaces the pack's tables with those of its index file.
/// False when there is no valid file; the pack is then left as it was.
[[nodiscard]] bool driverpack_loadindex(driverpack_t *pack);

/// Loads the index of every archive that has a valid file, two at a time.
void collection_loadindexes(collection_t *collection);

/// The archives that are not loaded, and so have to be read.
[[nodiscard]] int32_t collection_counttoindex(const collection_t *collection);

void driverpack_saveindex(const driverpack_t *pack);

/// Saves the indexes that were built in this load, and deletes the index files that no pack owns.
void collection_save(const collection_t *collection);
