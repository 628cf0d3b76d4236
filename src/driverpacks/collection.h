// The driverpacks under one folder. Written while it is loaded, and only read from then on.
#pragma once

#include "driverpacks/driverpack.h"

#include <span>
#include <string>

/// The name of pack 0, which holds the INF and catalog files that lie loose in the folder.
constexpr wchar_t UNPACKED_NAME[] = L"unpacked.7z";

enum indexstage_t {
    INDEXSTAGE_READING,
    INDEXSTAGE_COMPRESSING,
    INDEXSTAGE_DONE,
    INDEXSTAGE_NOARCHIVES, ///< The folder holds no archive.
};

struct indexprogress_t {
    indexstage_t stage;
    std::wstring archive = {};
    int32_t done = 0;
    int32_t total = 0;
    int32_t permille = 0;
};

/// Called on the thread that loads or saves the collection.
using indexreport_t = void (*)(const indexprogress_t *progress);

struct collection_t {
    std::wstring driverpack_dir;
    std::wstring index_dir;
    std::wstring output_dir;
    uint32_t flags = 0;    ///< The options at the time of collection_init; only FLAG_LZMA is read from here.
    bool external = false; ///< The folder is an extra one: no index file is read, written or deleted.
    indexreport_t report = nullptr;
    driverpack_t **driverpack = nullptr; ///< Each pack is allocated by itself, so the table may grow.
    heap_t driverpack_heap = {};
};

void collection_init(collection_t *collection, const std::wstring &root, const std::wstring &index_folder,
                     const std::wstring &output_folder, uint32_t options);
void collection_free(collection_t *collection);

/// Frees all packs.
void collection_clear(collection_t *collection);

/// Appends an empty pack; null when there is no memory.
[[nodiscard]] driverpack_t *collection_addpack(collection_t *collection, std::wstring_view folder,
                                               std::wstring_view name);

inline std::span<driverpack_t *> collection_packs(const collection_t *collection)
{
    return heap_items<driverpack_t *>(&collection->driverpack_heap);
}

/// All packs but pack 0.
inline std::span<driverpack_t *> collection_archives(const collection_t *collection)
{
    const std::span<driverpack_t *> packs = collection_packs(collection);
    return packs.subspan(packs.empty() ? 0 : 1);
}

/// Whether this is pack 0. An archive may have any name, that one's too.
[[nodiscard]] bool driverpack_isloose(const driverpack_t *pack);

void collection_report(const collection_t *collection, const indexprogress_t &progress);
