/*
 * Turns a pack's tables into one block of bytes and back. The block holds the tables in the order
 * of `driverpack_tables` and then the hash, so saving and loading must walk the same list. Loading
 * fills a separate pack, checks its indexes and text offsets, and swaps the tables over only when
 * everything holds. Code that later follows these links, such as the hwidmatch getters, does so
 * without checks and relies on the ones made here.
 */
#include "driverpacks/indeximage.h"

#include "foundation/guard.h"

#include <algorithm>
#include <string>

bool driverpack_saveimage(const driverpack_t *pack, buffer_t *image)
{
    // The sizes must match what the save calls write, since those get a bare pointer and no end.
    uint64_t size = hash_imagesize(&pack->indexes);
    for (const auto table : driverpack_tables)
        size += heap_imagesize(&(pack->*table));
    if (!buffer_alloc(image, size))
        return false;

    uint8_t *out = image->data.get();
    for (const auto table : driverpack_tables)
        out = heap_save(&(pack->*table), out);
    hash_save(&pack->indexes, out);
    return true;
}

static bool is_index(intptr_t index, const heap_t *table)
{
    return index >= 0 && index < table->items;
}

/// The text ends in a NUL, so every offset in it starts a terminated string.
static bool is_text(int32_t offset, const driverpack_t *pack)
{
    return offset >= 0 && offset < pack->text_heap.used;
}

static bool inf_issound(const data_inffile_t &inf, const driverpack_t *pack)
{
    const auto in_text = [&](int32_t offset) { return is_text(offset, pack); };
    if (!in_text(inf.infpath) || !in_text(inf.inffilename) || !std::ranges::all_of(inf.fields, in_text) ||
        !std::ranges::all_of(inf.cats, in_text))
        return false;
    // The folder is extracted, and the two together are installed, below the extraction folder.
    const std::string folder = driverpack_gettext(pack, inf.infpath);
    // The joined path needs its own test: "a\." and ".\b.inf" hold no ".." by themselves, but
    // together they make "a\..\b.inf".
    return driverpack_pathstaysinside(folder) &&
           driverpack_pathstaysinside(folder + driverpack_gettext(pack, inf.inffilename));
}

static bool manufacturer_issound(const data_manufacturer_t &line, const driverpack_t *pack)
{
    // Dividing the room that is left avoids a product that could overflow. With 100 bytes used and
    // `parts` at 90, 10 / 4 allows two parts, so a third is refused. The offset and sign tests
    // must come first for the subtraction and the cast to hold.
    if (!is_index(line.inffile_index, &pack->inffile_heap) || !is_text(line.name, pack) ||
        !is_text(line.parts, pack) || line.parts_n < 0 ||
        static_cast<size_t>(line.parts_n) > (pack->text_heap.used - line.parts) / sizeof(int32_t))
        return false;
    // driverpack_getpart reads the offsets from the text itself, so this has to wait until they
    // are known to lie within it.
    for (int32_t part = 0; part < line.parts_n; part++) {
        if (!is_text(driverpack_getpart(pack, &line, part), pack))
            return false;
    }
    return true;
}

static bool modelline_issound(const data_desc_t &line, const driverpack_t *pack)
{
    // The index is tested before it is used to look up `parts_n`, against which the part is then
    // measured.
    return is_index(line.manufacturer_index, &pack->manufacturer_heap) && line.part_index >= 0 &&
           line.part_index < pack->manufacturer[line.manufacturer_index].parts_n &&
           is_text(line.desc, pack) && is_text(line.installsection, pack) && is_text(line.foundsection, pack);
}

static bool id_issound(const data_HWID_t &id, const driverpack_t *pack)
{
    return is_index(id.desc_index, &pack->desc_list_heap) && is_text(id.HWID, pack);
}

static bool hashitem_issound(const hashitem_t &item, const driverpack_t *pack)
{
    // An empty bucket leads to no ID, so its value is not looked at.
    return item.next == HASH_EMPTY_BUCKET || is_index(item.value, &pack->HWID_list_heap);
}

template <typename record_t>
static bool table_issound(const heap_t *table, bool (*issound)(const record_t &, const driverpack_t *),
                          const driverpack_t *pack)
{
    return std::ranges::all_of(heap_items<record_t>(table),
                               [&](const record_t &record) { return issound(record, pack); });
}

// The order matters: the final NUL is confirmed before any string is read, and the manufacturer
// lines before the model lines that refer to them.
static bool driverpack_issound(const driverpack_t *pack)
{
    return bytes_totext(heap_bytes(&pack->text_heap)).ends_with('\0') &&
           table_issound(&pack->inffile_heap, inf_issound, pack) &&
           table_issound(&pack->manufacturer_heap, manufacturer_issound, pack) &&
           table_issound(&pack->desc_list_heap, modelline_issound, pack) &&
           table_issound(&pack->HWID_list_heap, id_issound, pack) &&
           table_issound(&pack->indexes.items_heap, hashitem_issound, pack);
}

/// The wide string at one of the two offsets that driverpack_setlocation sets.
static std::wstring driverpack_copywide(const driverpack_t *pack, int32_t offset)
{
    const std::u16string_view units = reinterpret_cast<const char16_t *>(pack->text + offset);
    return {units.begin(), units.end()};
}

bool driverpack_loadimage(driverpack_t *pack, bytes_t image)
{
    const std::wstring folder = driverpack_copywide(pack, pack->drppath);
    const std::wstring name = driverpack_copywide(pack, pack->drpfilename);
    driverpack_t read;
    // Runs on every way out. After a successful swap, `read` holds the pack's former tables, and
    // those are what it frees.
    const scopeguard_t free_leftover([&] { driverpack_free(&read); });
    if (!driverpack_init(&read, folder, name, pack->collection))
        return false;
    // The fresh text holds the present folder and name. It is copied because loading replaces it,
    // and it is compared with the stored beginning below.
    const std::string location(bytes_totext(heap_bytes(&read.text_heap)));

    const uint8_t *const end = image.data() + image.size();
    const uint8_t *in = image.data();
    for (const auto table : driverpack_tables)
        in = heap_load(&(read.*table), in, end);
    in = hash_load(&read.indexes, in, end);
    // Tested once after the last load, so a null from one load has to pass through those that
    // follow. Bytes left over also refuse the image.
    if (!in || in != end || !driverpack_issound(&read))
        return false;

    // The text begins with where the archive lay when it was indexed. A stick's drive letter changes.
    const bool moved = !bytes_totext(heap_bytes(&read.text_heap)).starts_with(location);
    // If the location is unchanged, the offsets set by driverpack_init fit the loaded text as
    // well. Otherwise the present location is appended, and the offsets move to it while the old
    // text stays, so the other offsets remain right.
    if (moved && !driverpack_setlocation(&read, folder, name))
        return false;

    // Swapped one by one because the heaps point back into their pack, so the struct cannot be
    // assigned whole. The two offsets must follow, as they belong to the new text.
    for (const auto table : driverpack_tables)
        heap_swap(&(pack->*table), &(read.*table));
    hash_swap(&pack->indexes, &read.indexes);
    pack->drppath = read.drppath;
    pack->drpfilename = read.drpfilename;
    return true;
}
