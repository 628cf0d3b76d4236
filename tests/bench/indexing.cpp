// How fast archives are indexed, and in how much memory. indexing.py makes them.

#include "bench/measure.h"
#include "bench/packs.h"
#include "driverpacks/indexfile.h"
#include "driverpacks/report.h"
#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/guard.h"
#include "support/workspace.h"

#include <7z.h>
#include <7zAlloc.h>
#include <7zCrc.h>
#include <7zFile.h>
#include <doctest/doctest.h>

#include <algorithm>

static std::wstring input(const std::wstring &name)
{
    return bench_input(path_join(L"indexing", name));
}

// Run before each timed run, so that every round indexes anew instead of loading what the round
// before has saved.
static void delete_indexes()
{
    for (const folderentry_t &entry : folder_list(INDEX_FOLDER))
        REQUIRE(DeleteFileW(path_join(INDEX_FOLDER, entry.name).c_str()));
}

/// Indexes the archives of a folder for the first time and, unless told not to, saves their indexes.
/// Counts the IDs.
static work_t indexing(const std::wstring &name, int *ids, bool with_reports = false, bool saving = true)
{
    // Captures by value, because the work outlives this call and its arguments. The pointer is
    // copied too, so the int behind it must live until the timing is over.
    const auto run = [=] {
        const loadedpacks_t packs(input(name));
        if (saving)
            collection_save(&packs);
        if (with_reports)
            collection_print(&packs);
        *ids = packs_countids(&packs);
        // Shows that the pack was really indexed and not read from a saved index. The next line
        // checks that an index is now on disk exactly if saving was asked for.
        REQUIRE(!collection_packs(&packs).back()->loaded);
        REQUIRE(driverpack_checkindex(collection_packs(&packs).back()) == saving);
    };
    return {run, delete_indexes};
}

// Reads the loose INFs from the folder with "-loose" added to the archive folder's name. Nothing
// needs to be undone between rounds, so there is no second member.
static work_t walking(const std::wstring &name, setupapiwalk_t *walk)
{
    return {[=] { *walk = setupapi_walk(input(name + L"-loose")); }};
}

TEST_CASE("archives of INFs against SetupAPI")
{
    const workspace_t workspace;
    int ordinary_ids = 0;
    int large_ids = 0;
    setupapiwalk_t ordinary;
    setupapiwalk_t large;
    const std::vector<double> times =
        bench_time({indexing(L"ordinary", &ordinary_ids), walking(L"ordinary", &ordinary),
                    indexing(L"large", &large_ids), walking(L"large", &large)},
                   3);
    // Equal counts on both sides show that the indexer and SetupAPI read the same IDs, without
    // which the speeds could not be compared.
    REQUIRE(ordinary_ids == ordinary.ids);
    REQUIRE(large_ids == large.ids);

    bench_atleast("Indexing and saving INF-only archives, times as fast as SetupAPI",
                  (times[1] + times[3]) / (times[0] + times[2]), 10);
    bench_note("%d ordinary INFs, %d IDs: %.3f s against %.3f s, %.1f times", ordinary.infs, ordinary.ids,
               times[0], times[1], times[1] / times[0]);
    bench_note("%d INFs of 2 MB, %d IDs: %.3f s against %.3f s, %.1f times", large.infs, large.ids, times[2],
               times[3], times[3] / times[2]);
}

/// Decodes each solid block with the SDK alone, and returns the size of the largest.
static size_t decode_blocks(const std::wstring &path)
{
    constexpr ISzAlloc alloc = {SzAlloc, SzFree};
    // Static, as 256 KB is a lot to put on the stack.
    static Byte lookahead[1 << 18];
    // The SDK checks CRCs while it opens and decodes an archive, and needs this table before that.
    CrcGenerateTable();

    CFileInStream file = {};
    REQUIRE(InFile_OpenW(&file.file, path.c_str()) == 0);
    FileInStream_CreateVTable(&file);
    CLookToRead2 stream = {{}, &file.vt, 0, 0, lookahead, sizeof lookahead};
    LookToRead2_CreateVTable(&stream, False);
    CSzArEx archive;
    // Comes before the guard, so that SzArEx_Free finds a valid, empty archive even if opening
    // fails.
    SzArEx_Init(&archive);
    const scopeguard_t close([&] {
        SzArEx_Free(&archive, &alloc);
        File_Close(&file.file);
    });
    REQUIRE(SzArEx_Open(&archive, &stream.vt, &alloc, &alloc) == SZ_OK);

    size_t largest = 0;
    // What the SDK calls a folder is a solid block. Each buffer is freed at the end of its turn,
    // so no more than one block is held at a time.
    for (UInt32 i = 0; i < archive.db.NumFolders; i++) {
        buffer_t block;
        REQUIRE(buffer_alloc(&block, SzAr_GetFolderUnpackSize(&archive.db, i)));
        REQUIRE(SzAr_DecodeFolder(&archive.db, i, &stream.vt, archive.dataPos, block.data.get(), block.size,
                                  &alloc) == SZ_OK);
        largest = std::max(largest, block.size);
    }
    return largest;
}

TEST_CASE("solid archives against decoding them")
{
    const workspace_t workspace;
    int ids = 0;
    int unsaved_ids = 0;
    // Each turn takes a second, so a few more of them keep a busy spell from deciding the figure.
    const std::vector<double> times = bench_time({indexing(L"solid", &ids),
                                                  {[] { decode_blocks(input(L"solid\\pack.7z")); }},
                                                  indexing(L"solid", &unsaved_ids, false, false)},
                                                 10);
    // Without this, two runs that found nothing would pass the comparison below.
    REQUIRE(ids > 0);
    REQUIRE(unsaved_ids == ids);
    bench_atmost("Indexing a solid archive of 90% binaries, against decoding it", times[0] / times[1], 1.25);
    bench_note("%.3f s against %.3f s; %.3f s (%.2f times) before the index is packed and saved", times[0],
               times[1], times[2], times[2] / times[1]);
}

// Expects the second input to hold exactly ten times the IDs of the first. Linear work then takes
// about 10 times as long and stays within the limit of 12, while quadratic work would take about
// 100 times.
static void measure_growth(std::string_view what, const std::wstring &few, const std::wstring &many)
{
    const workspace_t workspace;
    int few_ids = 0;
    int many_ids = 0;
    const std::vector<double> times =
        bench_time({indexing(few, &few_ids, true), indexing(many, &many_ids, true)});
    REQUIRE(few_ids > 0);
    REQUIRE(many_ids == 10 * few_ids);
    bench_atmost(what, times[1] / times[0], 12);
    bench_note("%d IDs in %.3f s, %d in %.3f s", few_ids, times[0], many_ids, times[1]);
}

TEST_CASE("growth with the number of INFs and of model lines")
{
    measure_growth("Indexing, saving and reporting ten times the INFs", L"infs-200", L"infs-2000");
    measure_growth("Indexing, saving and reporting ten times the model lines", L"lines-4000", L"lines-40000");
}

// Calls the run alone, without the deletion of old indexes that bench_time would do first. A saved
// index would fail the check in the run, hence the new workspace that memory_toindex makes for
// each measurement.
static const memoryjob_t index_job(L"index", [](const std::wstring &name) {
    int ids = 0;
    indexing(name, &ids).run();
});

static double memory_toindex(const std::wstring &name)
{
    const workspace_t workspace;
    const memory_t memory = bench_memory(&index_job, name);
    // Leaves out what was in use before the job began, so the result can be set against the size
    // of a block.
    return memory.peak - memory.start;
}

TEST_CASE("memory for solid blocks")
{
    const double block = decode_blocks(input(L"solid\\pack.7z"));
    const double one = memory_toindex(L"solid");
    const double four = memory_toindex(L"solid-four");
    // A second block in memory would make either figure 2 or more.
    bench_atmost("Memory to index a pack, in its largest solid blocks", one / block, 1.5);
    bench_note("%.1f MB for blocks of up to %.1f MB", one / MEGABYTE, block / MEGABYTE);
    // Packs indexed one after another need about the memory of one. Keeping the blocks of all four
    // would bring the ratio near 4.
    bench_atmost("Memory to index four such packs, against one", four / one, 1.25);
    bench_note("%.1f MB against %.1f MB", four / MEGABYTE, one / MEGABYTE);
}
