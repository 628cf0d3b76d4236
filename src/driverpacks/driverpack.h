// One driverpack and its index: an archive, the loose files of the driverpack folder, or installed INFs.
#pragma once

#include "driverpacks/records.h"
#include "foundation/hash.h"
#include "foundation/heap.h"

#include <string>
#include <string_view>

struct collection_t;

/// Its heaps point back into it, so a pack stays where it was initialised.
struct driverpack_t {
    int32_t drppath;     ///< Wide: the folder in which the archive lies now.
    int32_t drpfilename; ///< Wide: the archive's name.
    bool loaded;         ///< The index was read from its file.
    bool incomplete;     ///< Something could not be read, so the index must not be kept.
    bool name_shared;    ///< Another pack's index file has the same name, so neither may use it.
    collection_t *collection;

    // Needed only while the index is being built.
    hash_t sections; ///< Of the INF being parsed.
    hash_t strings;  ///< Of the INF being parsed.
    hash_t cat_list; ///< Folder and name of each catalog to the text offset of its OS attributes.

    hash_t indexes; ///< hash_getcode of each hardware ID to its index in `HWID_list`.

    // Each table is ordered by the one before it.
    data_inffile_t *inffile;
    heap_t inffile_heap;
    data_manufacturer_t *manufacturer;
    heap_t manufacturer_heap;
    data_desc_t *desc_list;
    heap_t desc_list_heap;
    data_HWID_t *HWID_list;
    heap_t HWID_list_heap;
    char *text; ///< The wide folder and archive name, then 8-bit strings in the ANSI code page.
    heap_t text_heap;
};

/// The pack's heaps, in the order of its index file.
constexpr heap_t driverpack_t::*driverpack_tables[] = {
    &driverpack_t::inffile_heap,   &driverpack_t::manufacturer_heap, &driverpack_t::desc_list_heap,
    &driverpack_t::HWID_list_heap, &driverpack_t::text_heap,
};

/// Makes an empty pack. False when there is no memory for it; it must be freed all the same.
bool driverpack_init(driverpack_t *pack, std::wstring_view folder, std::wstring_view name,
                     collection_t *collection);
void driverpack_free(driverpack_t *pack);

/// Makes the hashes that parsing needs, unless they are there. Most packs are loaded and never need them.
void driverpack_initscratch(driverpack_t *pack);
void driverpack_freescratch(driverpack_t *pack);

/// The finishing step after the last INF and catalog: builds `indexes` and fills the INFs' `cats`.
void driverpack_genhashes(driverpack_t *pack);

/// Appends the archive's folder and name to `text`, and has the pack go by them. False without memory.
[[nodiscard]] bool driverpack_setlocation(driverpack_t *pack, std::wstring_view folder,
                                          std::wstring_view name);

[[nodiscard]] const wchar_t *driverpack_getfolder(const driverpack_t *pack);
[[nodiscard]] const wchar_t *driverpack_getname(const driverpack_t *pack);

/// The folder, a backslash and the archive's name.
[[nodiscard]] std::wstring driverpack_getpath(const driverpack_t *pack);

/// The string at a text offset; empty for 0.
inline const char *driverpack_gettext(const driverpack_t *pack, int32_t offset)
{
    return offset ? pack->text + offset : "";
}

/// The text offset of one part of a manufacturer line.
[[nodiscard]] int32_t driverpack_getpart(const driverpack_t *pack, const data_manufacturer_t *manufacturer,
                                         int32_t part);

/// The name of the models section for one part of a manufacturer line, such as "models.ntamd64".
[[nodiscard]] std::string driverpack_getmodelsection(const driverpack_t *pack,
                                                     const data_manufacturer_t *manufacturer, int32_t part);

/// Whether a path stays below any folder that it is appended to: no drive, and no ".." on the way.
[[nodiscard]] bool driverpack_pathstaysinside(std::string_view path);
