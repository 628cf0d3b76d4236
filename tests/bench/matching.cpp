// Loading a million indexed IDs and matching a computer against them, which matching.py makes, and ranking
// the many candidates of one device.

#include "bench/measure.h"
#include "bench/packs.h"
#include "driverpacks/indexfile.h"
#include "foundation/file.h"
#include "foundation/text.h"
#include "matcher/matcher.h"
#include "support/computer.h"
#include "support/workspace.h"
#include "support/world.h"

#include <Lzma86.h>
#include <doctest/doctest.h>

#include <algorithm>
#include <sstream>

constexpr int indexed_ids = 1'000'000;
// The first four IDs on a line of devices.txt are hardware IDs and the rest compatible IDs, so a
// line of six gives four and two.
constexpr size_t hardware_ids_per_device = 4;
// Bytes that read_streams cuts off the front of an index file, so that what remains starts with
// the LZMA stream.
constexpr size_t container_header_size = 7;

/// Every other device has a driver.
static testcomputer_t read_computer()
{
    testcomputer_t computer;
    std::istringstream lines(read_file(bench_input(L"matching\\devices.txt")));
    for (std::string line; std::getline(lines, line);) {
        testdevice_t device = {.name = L"Device " + std::to_wstring(computer.devices.size())};
        std::istringstream ids(line);
        for (std::string id; ids >> id;) {
            const bool is_hardware = device.hardwareids.size() < hardware_ids_per_device;
            (is_hardware ? device.hardwareids : device.compatibleids).push_back(text_widen(id));
        }
        // The size is read before the device is added, so devices 0, 2, 4 and so on get the
        // driver.
        if (computer.devices.size() % 2 == 0)
            device.driver = testdriver_t{};
        else
            device.problem = PROBLEM_NODRIVER;
        computer.devices.push_back(device);
    }
    return computer;
}

// Indexes the packs when no index has been saved, and otherwise loads the saved ones. The test
// relies on both: its first call indexes, and the calls in load_and_match must load.
static loadedpacks_t load_packs()
{
    return loadedpacks_t(bench_input(L"matching\\drivers"));
}

/// Returns the number of candidates.
static int match(const state_t *state, const collection_t *collection)
{
    matcher_t matcher;
    matcher_init(&matcher, state, collection);
    matcher_populate(&matcher);
    matcher_sort(&matcher);
    // No device may be left without a candidate, so the input has to offer at least one for each.
    REQUIRE(std::ranges::count(matcher_devices(&matcher), 0, &devicematch_t::count) == 0);
    // Read before matcher_free, which gives up the matcher's contents.
    const int candidates = matcher.hwids_heap.items;
    matcher_free(&matcher);
    return candidates;
}

static void load_and_match(const state_t *state)
{
    const loadedpacks_t packs = load_packs();
    // Makes sure that loading is what gets timed. If an index were missing, the pack would be
    // indexed instead, and the figure would mean something else.
    REQUIRE(std::ranges::all_of(collection_packs(&packs).subspan(1), &driverpack_t::loaded));
    match(state, &packs);
}

// The index files must have been saved by now. They are read here, outside the timed work, so the
// baseline is decoding without any disk access.
static std::vector<std::string> read_streams(const collection_t *collection)
{
    std::vector<std::string> streams;
    for (const driverpack_t *pack : collection_packs(collection).subspan(1))
        streams.push_back(read_file(driverpack_getindexname(pack, collection->index_dir, L"bin"))
                              .substr(container_header_size));
    return streams;
}

/// Decodes streams that are already in memory with the SDK alone, and returns the bytes that they held.
static size_t decode_streams(const std::vector<std::string> &streams)
{
    size_t total = 0;
    for (const std::string &stream : streams) {
        const bytes_t packed = bytes_fromtext(stream);
        SizeT packed_size = packed.size();
        UInt64 size = 0;
        buffer_t image;
        // Takes the unpacked size from the stream's own header, so the buffer can be allocated
        // before decoding.
        REQUIRE(Lzma86_GetUnpackSize(packed.data(), packed_size, &size) == SZ_OK);
        REQUIRE(buffer_alloc(&image, size));
        // Both sizes go in as capacities and come back as the bytes written and consumed, so the
        // total below counts what was really decoded.
        REQUIRE(Lzma86_Decode(image.data.get(), &image.size, packed.data(), &packed_size) == SZ_OK);
        total += image.size;
    }
    return total;
}

// Builds its own state and loads the saved indexes, so it can only run after the test has called
// collection_save.
static const memoryjob_t match_job(L"match", [](const std::wstring &) {
    const teststate_t state(read_computer());
    load_and_match(&state);
});

TEST_CASE("a million IDs and two hundred devices")
{
    const workspace_t workspace;
    const teststate_t state(read_computer());
    const loadedpacks_t packs = load_packs();
    collection_save(&packs);
    REQUIRE(packs_countids(&packs) == indexed_ids);
    const std::vector<std::string> streams = read_streams(&packs);

    size_t unpacked = 0;
    int candidates = 0;
    // The three works are decoding alone, loading with matching, and matching against packs that
    // are already in memory. The first also sets the unpacked size that the memory limit below is
    // made from.
    const std::vector<double> times = bench_time({{[&] { unpacked = decode_streams(streams); }},
                                                  {[&] { load_and_match(&state); }},
                                                  {[&] { candidates = match(&state, &packs); }}});
    bench_atmost("Loading the indexes and matching, against decoding the index files", times[1] / times[0],
                 1.5);
    bench_note("%.3f s against %.3f s", times[1], times[0]);
    bench_atmost("Matching and sorting alone, against decoding the index files", times[2] / times[0], 0.05);
    bench_note("%.3f s for %d candidates", times[2], candidates);

    const memory_t memory = bench_memory(&match_job);
    // With 30 MB of unpacked indexes, for example, 100 MB are allowed. The peak is taken whole,
    // without subtracting what was in use at the start.
    const double allowed = 2 * unpacked + 40 * MEGABYTE;
    bench_atmost("Peak memory, against twice the unpacked indexes plus 40 MB", memory.peak / allowed, 1);
    bench_note("%.1f MB in the whole process, for %.1f MB of indexes", memory.peak / MEGABYTE,
               unpacked / MEGABYTE);
}

constexpr int ranking_packs = 8;
constexpr std::string_view ranked_id = "PCI\\VEN_1234&DEV_0001";

/// INFs that differ in every key of the order, few values to a key, so that many of them tie. Each comes in
/// two packs, so that half the candidates or more are duplicates: more where the checksums of two INFs meet.
static std::vector<testpack_t> ranking_make_packs(int candidates)
{
    constexpr const char *dates[] = {"06/15/2012", "01/01/2010", "03/02/2011", "12/31/2009", "06/15/2013"};
    constexpr int featurescores[] = {-1, 0, 0x80, 0xF0};
    constexpr const char *decorations[] = {"NT", "NTamd64", "NTx86", "NT.6.1"};
    constexpr const char *folders[] = {"drv\\", "7x64\\", "allx64\\", "xp\\"};

    std::vector<testpack_t> packs;
    for (int pack = 0; pack < ranking_packs; pack++)
        packs.push_back({.name = text_format(L"pack%d.7z", pack)});
    for (int candidate = 0; candidate < candidates; candidate++) {
        const int inf = candidate / 2;
        packs[candidate % ranking_packs].infs.push_back(
            {.ids = {std::string(ranked_id)},
             .description = text_format("Driver %d", inf % 50),
             .folder = text_format("%s%d\\", folders[inf / 5 % 4], candidate),
             .name = text_format("drv%d.inf", inf),
             .date = dates[inf % 5],
             .version = text_format("1.0.0.%d", inf),
             .decorations = {decorations[inf / 3 % 4]},
             .featurescore = featurescores[inf / 7 % 4]});
    }
    return packs;
}

/// Sorting the candidates of the bundle's one device, from the order in which they were found.
static work_t ranking(testbundle_t *bundle, int candidates)
{
    // The bundle's matcher is set up again without sorting, so that the candidates stand in the
    // order in which they were found. The old one has to be freed before it is initialised anew.
    matcher_free(&bundle->matcher);
    matcher_init(&bundle->matcher, &bundle->state, &bundle->collection);
    matcher_populate(&bundle->matcher);
    // A view into the matcher's own memory, not a copy. The bundle must outlive the returned work,
    // and nothing may populate the matcher again in between.
    const std::span<hwidmatch_t> found = matcher_candidates(&bundle->matcher, bundle->matcher.devices);
    REQUIRE(std::ssize(found) == candidates);

    // Sorting works in place, so without this copy each round after the first would sort a sorted
    // list. Whole entries are put back, which also resets the status bits that sorting may have
    // set.
    const auto prepare = [=, copy = std::vector(found.begin(), found.end())] {
        std::ranges::copy(copy, found.begin());
    };
    const auto run = [=] {
        matcher_sort(&bundle->matcher);
        // One of each pair of twins must be marked, so 1,000 candidates give at least 500
        // duplicates.
        REQUIRE(std::ranges::count_if(found, [](const hwidmatch_t &c) { return c.status & STATUS_DUP; }) >=
                candidates / 2);
    };
    return {run, prepare};
}

TEST_CASE("one device with eight times the candidates")
{
    constexpr int few = 1000;
    constexpr int many = 8000;
    const testcomputer_t computer = {
        .devices = {{.hardwareids = {text_widen(ranked_id)}, .driver = testdriver_t{}}}};
    testbundle_t few_bundle(computer, ranking_make_packs(few));
    testbundle_t many_bundle(computer, ranking_make_packs(many));

    const std::vector<double> times = bench_time({ranking(&few_bundle, few), ranking(&many_bundle, many)});
    // Eight times the candidates cost about 8 * 13 / 10 = 10.4 times as much in a sort that grows
    // with n log n, which fits under 12. Comparing every pair would cost 64 times as much.
    bench_atmost("Ranking one device's 8,000 candidates against 1,000", times[1] / times[0], 12);
    bench_note("%.2f ms against %.2f ms", times[1] * 1000, times[0] * 1000);
}
