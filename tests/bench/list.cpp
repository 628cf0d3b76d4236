// How the work on the driver list grows with its rows.

#include "bench/measure.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "manager/carryover.h"
#include "manager/layout.h"
#include "manager/selection.h"
#include "manager/viewport.h"
#include "support/window.h"
#include "support/workspace.h"
#include "support/world.h"
#include "vault/themekeys.h"

#include <doctest/doctest.h>

#include <algorithm>

constexpr int pack_count = 10;
constexpr int paints_per_turn = 10;
constexpr uint32_t all_rows = ~FILTER_SHOW_ONE;

struct listshape_t {
    int devices;
    int candidates; ///< Of each device.
};

static std::string device_id(int device)
{
    return text_format("PCI\\VEN_1234&DEV_%04X", device);
}

static testcomputer_t make_computer(listshape_t shape)
{
    testcomputer_t computer;
    for (int device = 0; device < shape.devices; device++) {
        computer.devices.push_back({.name = text_format(L"Device %d", device),
                                    .hardwareids = {text_widen(device_id(device))},
                                    .driver = testdriver_t{}});
    }
    return computer;
}

/// With `copies`, each INF lies in that many packs, and all but one of its candidates are duplicates.
static std::vector<testpack_t> make_packs(listshape_t shape, int copies = 1)
{
    std::vector<testpack_t> packs;
    for (int pack = 0; pack < pack_count; pack++)
        packs.push_back({.name = text_format(L"pack%d.7z", pack)});
    for (int device = 0; device < shape.devices; device++) {
        for (int candidate = 0; candidate < shape.candidates / copies; candidate++) {
            for (int copy = 0; copy < copies; copy++) {
                packs[(device + candidate + copy) % pack_count].infs.push_back(
                    {.ids = {device_id(device)},
                     // The checksum of an INF is no more than a sum, and copies must differ from the others.
                     .description = "Example driver" + std::string(copies > 1 ? candidate : 0, '+'),
                     .folder = text_format("device%d\\%d\\", device, candidate),
                     .version = text_format("2.0.0.%d", candidate)});
            }
        }
    }
    return packs;
}

/// The list's share of a rescan that finds the same again, with every row shown and a driver of every device
/// selected.
static work_t rescanning(testbundle_t *before, testbundle_t *after, listshape_t shape)
{
    const auto prepare = [=] {
        manager_switch(&before->matcher);
        manager_selectall(manager_cur);
        manager_layout(manager_cur);
        install_mode |= RESCAN_KEEPSTATE;
    };
    const auto run = [=] {
        manager_switch(&after->matcher);
        manager_layout(manager_cur);
        REQUIRE(manager_countpending(manager_cur) == shape.devices);
        REQUIRE(std::ssize(manager_devicerows(manager_cur)) == shape.devices * shape.candidates);
    };
    return {run, prepare};
}

static void measure_growth(std::string_view what, listshape_t few, listshape_t many)
{
    testbundle_t few_before(make_computer(few), make_packs(few));
    testbundle_t few_after(make_computer(few), make_packs(few));
    testbundle_t many_before(make_computer(many), make_packs(many));
    testbundle_t many_after(make_computer(many), make_packs(many));
    const world_t world({});
    filters = all_rows;
    verbose = 0;

    const std::vector<double> times =
        bench_time({rescanning(&few_before, &few_after, few), rescanning(&many_before, &many_after, many)});
    bench_atmost(what, times[1] / times[0], 15);
    bench_note("%.2f ms against %.2f ms", times[1] * 1000, times[0] * 1000);
}

TEST_CASE("populating, filtering, carrying over and laying out")
{
    measure_growth("A list of 5,000 rows against 500, with ten times the devices", {50, 10}, {500, 10});
    measure_growth("A list of 5,000 rows against 500, with ten times the candidates", {10, 50}, {10, 500});
}

TEST_CASE("showing duplicates")
{
    constexpr listshape_t few = {10, 600};
    constexpr listshape_t many = {10, 6000};
    testbundle_t few_rows(make_computer(few), make_packs(few, 2));
    testbundle_t many_rows(make_computer(many), make_packs(many, 2));
    const world_t world({});
    verbose = 0;
    // Every row is shown: each duplicate beside its twin.
    const auto filtering = [](testbundle_t *bundle, listshape_t shape) {
        const auto prepare = [=] { manager_switch(&bundle->matcher); };
        const auto run = [=] {
            manager_filter(manager_cur, all_rows);
            REQUIRE(std::ranges::count(manager_devicerows(manager_cur), VISIBLE_SHOWN, &drvitem_t::visible) ==
                    shape.devices * shape.candidates);
        };
        return work_t{run, prepare};
    };

    const std::vector<double> times = bench_time({filtering(&few_rows, few), filtering(&many_rows, many)});
    bench_atmost("Filtering 60,000 candidates against 6,000, half of them copies that are shown",
                 times[1] / times[0], 15);
    bench_note("%.2f ms against %.2f ms", times[1] * 1000, times[0] * 1000);
}

/// One device and one INF, copied into a folder of its own `copies` times, half of them in each pack. The
/// copies of the INF are alike to the byte, so that only the pack and the folder tell their candidates apart.
static std::vector<testpack_t> make_copies(int copies, const std::wstring &first, const std::wstring &second)
{
    std::vector<testpack_t> packs = {{.name = first}, {.name = second}};
    for (int copy = 0; copy < copies; copy++)
        packs[copy % 2].infs.push_back({.ids = {device_id(0)}, .folder = text_format("copy%d\\", copy / 2)});
    return packs;
}

/// Carrying the state of every row over to a list from other packs, of which `kept` rows stand for old ones.
static work_t carrying(testbundle_t *before, testbundle_t *after, int kept)
{
    constexpr int32_t marker = 1;
    const auto prepare = [=] {
        manager_switch(&before->matcher);
        for (drvitem_t &row : manager_devicerows(manager_cur))
            row.error = marker;
        install_mode |= RESCAN_KEEPSTATE;
    };
    const auto run = [=] {
        manager_switch(&after->matcher);
        REQUIRE(std::ranges::count(manager_devicerows(manager_cur), marker, &drvitem_t::error) == kept);
    };
    return {run, prepare};
}

/// The new list has the packs `first` and `second`, where the old one had a.7z and b.7z; `kept_packs` of them
/// have a name of the old list.
static void measure_copies(std::string_view what, const std::wstring &first, const std::wstring &second,
                           int kept_packs)
{
    constexpr int few = 1000;
    constexpr int many = 8000;
    const testcomputer_t computer = make_computer({1, 0});
    testbundle_t few_before(computer, make_copies(few, L"a.7z", L"b.7z"));
    testbundle_t few_after(computer, make_copies(few, first, second));
    testbundle_t many_before(computer, make_copies(many, L"a.7z", L"b.7z"));
    testbundle_t many_after(computer, make_copies(many, first, second));
    const world_t world({});
    filters = all_rows;
    verbose = 0;

    const auto kept = [=](int copies) { return copies / 2 * kept_packs; };
    const std::vector<double> times = bench_time(
        {carrying(&few_before, &few_after, kept(few)), carrying(&many_before, &many_after, kept(many))});
    bench_atmost(what, times[1] / times[0], 12);
    bench_note("%.2f ms against %.2f ms", times[1] * 1000, times[0] * 1000);
}

TEST_CASE("carrying over the copies of one INF")
{
    measure_copies("Carrying over 8,000 copies against 1,000, with the packs in the other order", L"b.7z",
                   L"a.7z", 2);
    measure_copies("Carrying over 8,000 copies against 1,000, with one pack renamed", L"a.7z", L"c.7z", 1);
}

/// Paints the middle of the list, with every row shown.
static work_t painting(testbundle_t *bundle, listshape_t shape)
{
    const auto paint = [] {
        InvalidateRect(hField, nullptr, FALSE);
        SendMessageW(hField, WM_PAINT, 0, 0);
    };
    const auto prepare = [=] {
        bench_quietly([=] { testgui_handover(bundle); });
        testgui_settle();
        paint();

        SCROLLINFO bar = {sizeof bar, SIF_RANGE, 0, 0, 0, 0, 0};
        GetScrollInfo(hField, SB_VERT, &bar);
        REQUIRE(bar.nMax > shape.devices * shape.candidates * theme_pixels(DRVITEM_WY));
        setscrollpos(bar.nMax / 2);
        paint();
    };
    const auto run = [=] {
        for (int i = 0; i < paints_per_turn; i++)
            paint();
    };
    return {run, prepare};
}

TEST_CASE("painting")
{
    constexpr listshape_t few = {5, 10};
    constexpr listshape_t many = {500, 10};
    testbundle_t few_rows(make_computer(few), make_packs(few));
    testbundle_t many_rows(make_computer(many), make_packs(many));
    const workspace_t workspace;
    const world_t world({});
    filters = all_rows;
    verbose = 0;
    const testgui_t gui;

    const std::vector<double> times = bench_time({painting(&few_rows, few), painting(&many_rows, many)});
    bench_atmost("One paint of a list of 5,000 rows against one of 50", times[1] / times[0], 3);
    bench_note("%.2f ms against %.2f ms", times[1] * 1000 / paints_per_turn,
               times[0] * 1000 / paints_per_turn);
}
