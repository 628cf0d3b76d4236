// Loading a million indexed IDs and matching a computer against them. matching.py makes both.

#include "bench/measure.h"
#include "bench/packs.h"
#include "driverpacks/indexfile.h"
#include "foundation/file.h"
#include "foundation/text.h"
#include "matcher/matcher.h"
#include "support/computer.h"
#include "support/workspace.h"

#include <Lzma86.h>
#include <doctest/doctest.h>

#include <algorithm>
#include <sstream>

constexpr int indexed_ids = 1'000'000;
constexpr size_t hardware_ids_per_device = 4;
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
        if (computer.devices.size() % 2 == 0)
            device.driver = testdriver_t{};
        else
            device.problem = PROBLEM_NODRIVER;
        computer.devices.push_back(device);
    }
    return computer;
}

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
    REQUIRE(std::ranges::count(matcher_devices(&matcher), 0, &devicematch_t::count) == 0);
    const int candidates = matcher.hwids_heap.items;
    matcher_free(&matcher);
    return candidates;
}

static void load_and_match(const state_t *state)
{
    const loadedpacks_t packs = load_packs();
    REQUIRE(std::ranges::all_of(collection_packs(&packs).subspan(1), &driverpack_t::loaded));
    match(state, &packs);
}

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
        REQUIRE(Lzma86_GetUnpackSize(packed.data(), packed_size, &size) == SZ_OK);
        REQUIRE(buffer_alloc(&image, size));
        REQUIRE(Lzma86_Decode(image.data.get(), &image.size, packed.data(), &packed_size) == SZ_OK);
        total += image.size;
    }
    return total;
}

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
    const std::vector<double> times = bench_time({{[&] { unpacked = decode_streams(streams); }},
                                                  {[&] { load_and_match(&state); }},
                                                  {[&] { candidates = match(&state, &packs); }}});
    bench_atmost("Loading the indexes and matching, against decoding the index files", times[1] / times[0],
                 1.5);
    bench_note("%.3f s against %.3f s", times[1], times[0]);
    bench_atmost("Matching and sorting alone, against decoding the index files", times[2] / times[0], 0.05);
    bench_note("%.3f s for %d candidates", times[2], candidates);

    const memory_t memory = bench_memory(&match_job);
    const double allowed = 2 * unpacked + 40 * MEGABYTE;
    bench_atmost("Peak memory, against twice the unpacked indexes plus 40 MB", memory.peak / allowed, 1);
    bench_note("%.1f MB in the whole process, for %.1f MB of indexes", memory.peak / MEGABYTE,
               unpacked / MEGABYTE);
}
