// The drivers given with --drivers: the index must have every ID that SetupAPI finds in them.

#include "bench/measure.h"
#include "bench/packs.h"
#include "driverpacks/entry.h"
#include "driverpacks/indexfile.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <iterator>
#include <set>

// Limits each list on its own; the counts printed beside them stay complete.
constexpr size_t differences_shown = 20;

/// "INF: ID" in upper case, once for every time that the INF lists the ID.
using idlist_t = std::multiset<std::wstring>;

// Both sides go through here, so that their texts compare equal when they differ only in case or
// in a leading backslash: "\Net\a.inf" and "net\A.INF" become the same.
static void idlist_add(idlist_t *ids, std::wstring_view inf, std::wstring_view id)
{
    if (inf.starts_with(L'\\'))
        inf.remove_prefix(1);
    ids->insert(text_upper(std::wstring(inf).append(L": ").append(id)));
}

static idlist_t indexed_ids(driverpack_t *pack)
{
    idlist_t ids;
    // The entry is its own loop counter: only its number in the pack's ID list moves on.
    for (entryref_t entry = {pack, 0}; entry.hwid < pack->HWID_list_heap.items; entry.hwid++)
        idlist_add(&ids, text_widen(hwidmatch_getinfpath(&entry)), text_widen(hwidmatch_gethwid(&entry)));
    return ids;
}

static std::vector<std::wstring> idlist_without(const idlist_t &ids, const idlist_t &others)
{
    std::vector<std::wstring> rest;
    // Needs both lists sorted alike, which a multiset is. Repeats count: an ID listed three times
    // in `ids` and once in `others` is left twice.
    std::ranges::set_difference(ids, others, std::back_inserter(rest));
    return rest;
}

static void note_some(const char *label, const std::vector<std::wstring> &texts)
{
    for (size_t i = 0; i < std::min(texts.size(), differences_shown); i++)
        bench_note("%s %ws", label, texts[i].c_str());
}

// Only missing IDs count against the target. Extra ones are noted, since the index may hold IDs
// that SetupAPI does not read.
static void compare_ids(std::string_view what, driverpack_t *pack, const idlist_t &expected)
{
    const idlist_t indexed = indexed_ids(pack);
    const std::vector<std::wstring> missing = idlist_without(expected, indexed);
    const std::vector<std::wstring> extra = idlist_without(indexed, expected);
    bench_atmost(what, missing.size(), 0);
    bench_note("%d INFs with %u IDs, %u of which SetupAPI does not read", pack->inffile_heap.items,
               indexed.size(), extra.size());
    note_some("missing:", missing);
    note_some("only in the index:", extra);
}

// The condition is evaluated while the test cases are being registered, before any of them runs.
TEST_CASE("real drivers against SetupAPI" * doctest::skip(bench_drivers().empty()))
{
    // Comes first, because loadedpacks_t makes its index folder below the current folder.
    const workspace_t workspace;
    idlist_t expected;
    const setupapiwalk_t walk =
        setupapi_walk(bench_drivers(),
                      [&](const std::wstring &inf, std::wstring_view id) { idlist_add(&expected, inf, id); });
    // With nothing expected, nothing could be missing, and both comparisons would be met without
    // testing anything.
    REQUIRE(walk.ids > 0);

    const loadedpacks_t loose(bench_drivers());
    // Loose files are gathered in the first pack of a collection.
    compare_ids("Real drivers, loose: IDs missing from the index", collection_packs(&loose).front(),
                expected);
    // Here the drivers are in an archive, whose pack comes after the one for loose files, hence
    // back(). The same expected list serves, so paths inside the archive have to match those below
    // the loose folder.
    const loadedpacks_t packed(bench_input(L"packed-drivers"));
    compare_ids("Real drivers, packed: IDs missing from the index", collection_packs(&packed).back(),
                expected);
    bench_note("SetupAPI reads %d IDs from %d INFs", walk.ids, walk.infs);
    note_some("SetupAPI refuses", walk.refused);
}
