/*
 * Manages the storage of one pack: record tables and a text heap that last, and scratch tables
 * that are needed only while INF and catalog files are parsed. Records refer to text by its offset
 * in the heap. Once parsing is over, driverpack_genhashes resolves the catalog references, drops
 * the scratch tables and builds the hardware ID index. The remaining functions read locations and
 * section names back out of the text, or check a path.
 */
#include "driverpacks/driverpack.h"

#include <algorithm>

constexpr int32_t SECTION_BUCKETS = 16;
constexpr int32_t STRING_BUCKETS = 1024;
constexpr int32_t CATALOG_BUCKETS = 4096;

/// Appends the text as UTF-16 with its terminator, at an even offset.
static int32_t driverpack_addwide(driverpack_t *pack, std::wstring_view text)
{
    // One more terminator byte makes the offset even, because driverpack_getfolder and
    // driverpack_getname read the text in place as wchar_t.
    if (pack->text_heap.used % 2 != 0)
        heap_strcpy(&pack->text_heap, "");
    const std::u16string units(text.begin(), text.end());
    return heap_memcpy(&pack->text_heap, units.c_str(), (units.size() + 1) * sizeof(char16_t));
}

bool driverpack_setlocation(driverpack_t *pack, std::wstring_view folder, std::wstring_view name)
{
    const int32_t folder_offset = driverpack_addwide(pack, folder);
    const int32_t name_offset = driverpack_addwide(pack, name);
    // One check covers both strings. The offsets are set only after it, so a failure leaves the
    // previous location in place.
    if (pack->text_heap.refused)
        return false;
    pack->drppath = folder_offset;
    pack->drpfilename = name_offset;
    return true;
}

bool driverpack_init(driverpack_t *pack, std::wstring_view folder, std::wstring_view name,
                     collection_t *collection)
{
    *pack = {};
    pack->collection = collection;
    heap_init(&pack->inffile_heap, ID_DRIVERPACK_inffile, &pack->inffile);
    heap_init(&pack->manufacturer_heap, ID_DRIVERPACK_manufacturer, &pack->manufacturer);
    heap_init(&pack->desc_list_heap, ID_DRIVERPACK_desc_list, &pack->desc_list);
    heap_init(&pack->HWID_list_heap, ID_DRIVERPACK_HWID_list, &pack->HWID_list);
    heap_init(&pack->text_heap, ID_DRIVERPACK_text, &pack->text);
    return driverpack_setlocation(pack, folder, name);
}

void driverpack_initscratch(driverpack_t *pack)
{
    // The size of `sections` stands for all three tables, which are set up and freed together.
    // Parsers can therefore call this before each file without losing what earlier files added.
    if (pack->sections.size > 0)
        return;
    driverpack_freescratch(pack);
    hash_init(&pack->sections, ID_SECTIONS, SECTION_BUCKETS, HASH_FLAG_VALUES_OWNED | HASH_FLAG_KEYS_NOCASE);
    hash_init(&pack->strings, ID_STRINGS, STRING_BUCKETS, HASH_FLAG_VALUES_OWNED | HASH_FLAG_KEYS_NOCASE);
    // Unlike the other two, this table does not own its values: they are plain offsets into the
    // text heap.
    hash_init(&pack->cat_list, ID_CAT_LIST, CATALOG_BUCKETS, HASH_FLAG_KEYS_NOCASE);
}

void driverpack_freescratch(driverpack_t *pack)
{
    hash_free(&pack->sections);
    hash_free(&pack->strings);
    hash_free(&pack->cat_list);
    heap_forgetdup(&pack->text_heap);
}

void driverpack_free(driverpack_t *pack)
{
    driverpack_freescratch(pack);
    hash_free(&pack->indexes);
    for (const auto table : driverpack_tables)
        heap_free(&(pack->*table));
}

// Turns each catalog name in an INF's version fields into the attributes found for that catalog.
// The key is the INF's folder plus that name, as driverpack_parsecat files it, so all catalogs
// must have been parsed by now.
static void driverpack_linkcatalogs(driverpack_t *pack)
{
    for (data_inffile_t &inf : heap_items<data_inffile_t>(&pack->inffile_heap)) {
        for (const versionfield_t slot : catalog_fields) {
            // Offset 0 means that the INF does not have this field.
            if (!inf.fields[slot])
                continue;
            const std::string path = std::string(driverpack_gettext(pack, inf.infpath)) +
                                     driverpack_gettext(pack, inf.fields[slot]);
            inf.cats[slot] = static_cast<int32_t>(hash_find(&pack->cat_list, path));
        }
    }
}

static bool driverpack_hashids(driverpack_t *pack)
{
    const std::span<const data_HWID_t> ids = heap_items<data_HWID_t>(&pack->HWID_list_heap);
    buffer_t storage;
    if (!buffer_alloc(&storage, ids.size() * sizeof(uint32_t)))
        return false;
    const std::span<uint32_t> codes(reinterpret_cast<uint32_t *>(storage.data.get()), ids.size());
    // Codes stay in the order of the ID table, so code 5 belongs to ID 5.
    std::ranges::transform(ids, codes.begin(), [&](const data_HWID_t &id) {
        return hash_getcode(driverpack_gettext(pack, id.HWID));
    });

    hash_free(&pack->indexes);
    // One bucket for every two IDs: 1000 IDs get 500 buckets.
    hash_initcodes(&pack->indexes, ID_INDEXES, static_cast<int32_t>(ids.size() / 2), codes);
    return !hash_refused(&pack->indexes);
}

// The order matters: linking needs `cat_list`, and its refusal must be noted before the scratch
// tables go. `incomplete` only gathers failures here and is not cleared, so one refused table is
// enough to mark the pack.
void driverpack_genhashes(driverpack_t *pack)
{
    driverpack_linkcatalogs(pack);
    pack->incomplete |= hash_refused(&pack->cat_list);
    driverpack_freescratch(pack);

    pack->incomplete |= !driverpack_hashids(pack);
    for (const auto table : driverpack_tables)
        pack->incomplete |= (pack->*table).refused;
}

const wchar_t *driverpack_getfolder(const driverpack_t *pack)
{
    return reinterpret_cast<const wchar_t *>(pack->text + pack->drppath);
}

const wchar_t *driverpack_getname(const driverpack_t *pack)
{
    return reinterpret_cast<const wchar_t *>(pack->text + pack->drpfilename);
}

std::wstring driverpack_getpath(const driverpack_t *pack)
{
    return std::wstring(driverpack_getfolder(pack)) + L'\\' + driverpack_getname(pack);
}

int32_t driverpack_getpart(const driverpack_t *pack, const data_manufacturer_t *manufacturer, int32_t part)
{
    // `parts` is the offset of a list of int32_t offsets within the text, so part 3 lies 12 bytes
    // into it. `part` must be within that list.
    return bytes_load<int32_t>(pack->text + manufacturer->parts + part * sizeof(int32_t));
}

std::string driverpack_getmodelsection(const driverpack_t *pack, const data_manufacturer_t *manufacturer,
                                       int32_t part)
{
    // Part 0 is the bare section name and the later ones are decorations: with "acme" and
    // "ntamd64.6.1", part 0 gives "acme" and part 1 "acme.ntamd64.6.1".
    std::string name = driverpack_gettext(pack, driverpack_getpart(pack, manufacturer, 0));
    if (part > 0)
        name.append(1, '.').append(driverpack_gettext(pack, driverpack_getpart(pack, manufacturer, part)));
    return name;
}

// Judges the text alone, without touching the disk. A climbing name is refused wherever it stands,
// so "a\..\b" fails although it would end up inside. An empty path passes.
bool driverpack_pathstaysinside(std::string_view path)
{
    // A colon would allow a drive letter or a named stream.
    if (path.find(':') != std::string_view::npos)
        return false;
    while (!path.empty()) {
        // Only names made up entirely of periods and blanks are refused: "..." fails, while
        // "..data" passes.
        const std::string_view name = path.substr(0, path.find_first_of("\\/"));
        // Windows drops the periods and blanks at the end of a name, so ".. " can climb as well.
        if (name.starts_with("..") && name.find_first_not_of(". ") == std::string_view::npos)
            return false;
        // Drops the name and its separator. The last name has no separator, hence the limit to
        // what is left.
        path.remove_prefix(std::min(name.size() + 1, path.size()));
    }
    return true;
}
