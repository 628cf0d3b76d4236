#include "driverpacks/packs.h"

#include "driverpacks/entry.h"
#include "driverpacks/indexer.h"
#include "driverpacks/indexfile.h"
#include "driverpacks/indeximage.h"
#include "foundation/folder.h"
#include "foundation/options.h"
#include "foundation/text.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <numeric>
#include <set>

void pack_addinf(driverpack_t *pack, std::string text, std::string_view folder, std::string_view name)
{
    driverpack_indexinf(pack, folder, name, text);
}

std::string pack_image(const driverpack_t *pack)
{
    buffer_t image;
    REQUIRE(driverpack_saveimage(pack, &image));
    return std::string(bytes_totext(buffer_bytes(&image)));
}

std::vector<int32_t> pack_lookup(driverpack_t *pack, std::string_view id)
{
    const uint32_t code = hash_getcode(id);
    std::vector<int32_t> positions;
    bool found = false;
    for (intptr_t position = hash_find(&pack->indexes, hash_codekey(&code), &found); found;
         position = hash_findnext_ex(&pack->indexes, &found))
        positions.push_back(position);
    return positions;
}

std::string pack_summary(driverpack_t *pack)
{
    std::multiset<std::string> lines;
    for (entryref_t entry = {pack, 0}; entry.hwid < pack->HWID_list_heap.items; entry.hwid++) {
        const char *id = hwidmatch_gethwid(&entry);
        CHECK(std::ranges::count(pack_lookup(pack, id), entry.hwid) == 1);
        lines.insert(hwidmatch_getinfpath(&entry) + " " + id + " " +
                     hwidmatch_getcatosattr(&entry, FIELD_CATALOGFILE) + "\n");
    }
    return std::accumulate(lines.begin(), lines.end(), std::string());
}

std::string fixture_archive(const std::wstring &name)
{
    return read_file(built_path(L"tests/indexer/" + name + L".7z"));
}

stick_t::stick_t()
{
    for (const wchar_t *folder : {L"drivers", L"indexes", L"reports"})
        mkdir_r(folder);
    collection_init(&collection, L"drivers", L"indexes", L"reports", flags);
}

stick_t::~stick_t()
{
    collection_free(&collection);
}

static void stick_report(const indexprogress_t *progress)
{
    constexpr const char *stages[] = {"reading", "compressing", "done", "no archives"};
    std::string line = stages[progress->stage];
    if (!progress->archive.empty())
        line += text_format(" %ws %d/%d %d", progress->archive.c_str(), progress->done, progress->total,
                            progress->permille);
    stick_t::progress.push_back(line);
}

void stick_load(stick_t *stick, const std::wstring &root, bool external)
{
    stick_t::progress.clear();
    collection_free(&stick->collection);
    collection_init(&stick->collection, root, stick->index_folder, L"reports", flags);
    stick->collection.external = external;
    stick->collection.report = stick_report;
    driverpack_genindex(&stick->collection);
}

std::string stick_run(stick_t *stick, const std::wstring &root, bool external)
{
    stick_load(stick, root, external);
    collection_save(&stick->collection);
    return logcapture_take(&stick->capture);
}

driverpack_t *stick_pack(const stick_t *stick, const std::wstring &path)
{
    for (driverpack_t *pack : collection_packs(&stick->collection)) {
        if (driverpack_getpath(pack) == path)
            return pack;
    }
    FAIL("the collection has no pack ", text_narrow(path));
    return nullptr;
}
