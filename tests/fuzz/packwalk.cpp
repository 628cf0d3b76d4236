/*
 * Reads a whole pack the way its users would, so that a bad offset or count becomes a report from
 * the sanitizer. walk_pack fences the heaps, then goes through the tables and the entries, and
 * tells whether the entries it looked up were found by their IDs. fuzz_finishpack adds a round
 * trip through an image to that.
 */
#include "fuzz/packwalk.h"

#include "driverpacks/decor.h"
#include "driverpacks/indeximage.h"
#include "driverpacks/score.h"
#include "fuzz/checks.h"

#include <algorithm>

constexpr target_t targets[] = {{5, 1, 0}, {6, 3, 1}};

// All of a pack's IDs may be the same one, and then each look-up passes all of them.
constexpr int32_t LOOKUPS_MAX = 16;

static void use_text(std::string_view text)
{
    fuzz_use(text.size());
}

static void walk_tables(const driverpack_t *pack)
{
    for (const data_inffile_t &inf : heap_items<data_inffile_t>(&pack->inffile_heap)) {
        const std::string path =
            std::string(driverpack_gettext(pack, inf.infpath)) + driverpack_gettext(pack, inf.inffilename);
        fuzz_require(driverpack_pathstaysinside(path), "an INF lies below its pack");
        for (int slot = 0; slot < FIELD_COUNT; slot++) {
            use_text(driverpack_gettext(pack, inf.fields[slot]));
            use_text(driverpack_gettext(pack, inf.cats[slot]));
        }
        // Inside the loop there is at least one INF, so the first one can serve as the other side
        // of the comparison.
        fuzz_use(version_comparedate(&inf.version, &pack->inffile[0].version));
        fuzz_use(version_comparenum(&inf.version, &pack->inffile[0].version));
    }
    for (const data_manufacturer_t &line : heap_items<data_manufacturer_t>(&pack->manufacturer_heap)) {
        use_text(driverpack_gettext(pack, line.name));
        for (int32_t part = 0; part < line.parts_n; part++) {
            const int decor = decor_lookup(driverpack_getmodelsection(pack, &line, part));
            for (const target_t target : targets)
                fuzz_use(score_decor(decor, target));
        }
    }
}

static void walk_entry(const entryref_t *entry)
{
    for (const auto text : {hwidmatch_getmanufacturer, hwidmatch_getdesc, hwidmatch_getinstallsection,
                            hwidmatch_getfoundsection, hwidmatch_gethwid})
        use_text(text(entry));
    for (const versionfield_t slot : catalog_fields)
        use_text(hwidmatch_getcatosattr(entry, slot));
    use_text(hwidmatch_getinfpath(entry));
    use_text(hwidmatch_getmodelsection(entry));
    for (const target_t target : targets)
        fuzz_use(score_candidate(entry, target, score_rank(1, false, hwidmatch_getidpos(entry))));
}

/// Whether the search for an entry's ID comes by that entry.
static bool walk_candidates(const entryref_t *entry)
{
    // hash_findnext_ex gets nothing but the table and the flag, so the table itself remembers the
    // position, and another search in it must not start within this loop.
    hash_t *indexes = &entry->drp->indexes;
    const uint32_t code = hash_getcode(hwidmatch_gethwid(entry));
    bool met = false;
    bool found = false;
    for (intptr_t hwid = hash_find(indexes, hash_codekey(&code), &found); found;
         hwid = hash_findnext_ex(indexes, &found)) {
        const entryref_t candidate = {entry->drp, static_cast<int32_t>(hwid)};
        use_text(hwidmatch_gethwid(&candidate));
        // Entries with the same ID share a hash code, so the walk goes on past the first match
        // until it meets this very entry.
        met |= hwid == entry->hwid;
    }
    return met;
}

/// False when an entry cannot be found by its ID.
static bool walk_pack(driverpack_t *pack)
{
    // Nothing may be appended to these heaps from here on, so the hashes have to be built before
    // this call.
    for (const auto table : driverpack_tables)
        fuzz_fence(&(pack->*table));
    fuzz_fence(&pack->indexes.items_heap);

    walk_tables(pack);
    bool all_found = true;
    for (entryref_t entry = {pack, 0}; entry.hwid < pack->HWID_list_heap.items; entry.hwid++) {
        walk_entry(&entry);
        // A look-up may pass all n entries, so this bound keeps the work near 16 * n instead of n
        // * n.
        if (entry.hwid < LOOKUPS_MAX) {
            all_found &= walk_candidates(&entry);
            fuzz_use(score_folder(targets[0], hwidmatch_getinfdir(&entry)));
        }
    }
    return all_found;
}

void fuzz_walkpack(driverpack_t *pack)
{
    // The result is dropped because only the reads matter here. fuzz_finishpack, which generates
    // the hashes itself, insists on it.
    walk_pack(pack);
}

void fuzz_finishpack(driverpack_t *pack)
{
    driverpack_genhashes(pack);
    fuzz_require(walk_pack(pack), "every entry is found by its ID");

    buffer_t image;
    buffer_t again;
    lonepack_t loaded;
    fuzz_require(driverpack_saveimage(pack, &image) && driverpack_loadimage(&loaded, buffer_bytes(&image)),
                 "the image of a parsed pack loads");
    // Saving the loaded pack again compares the two without a look at single fields: whatever
    // loading lost or altered in the image would change its bytes.
    fuzz_require(driverpack_saveimage(&loaded, &again) &&
                     std::ranges::equal(buffer_bytes(&image), buffer_bytes(&again)),
                 "a loaded pack has the image that it was loaded from");
}
