// What the window and the loader hold on to in a long session, and what they cost while nothing happens.
// Both run in this process, since Wine counts neither the handles nor the GDI objects of another.

#include "support/window.h"

#include "bench/measure.h"
#include "foundation/folder.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "manager/viewport.h"
#include "support/program.h"
#include "support/realdevice.h"
#include "support/workspace.h"
#include "support/world.h"

#include <doctest/doctest.h>

#include <optional>

constexpr int warmup_rounds = 10;
constexpr int measured_rounds = 200;
constexpr uintptr_t handle_range = 0x10000;
constexpr DWORD idle_ms = 3000;

struct holdings_t {
    int handles;
    int gdi_objects;
    double heap_bytes;
};

static double heap_bytesinuse()
{
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(std::size(heaps), heaps);
    REQUIRE(count <= std::size(heaps));

    double bytes = 0;
    for (HANDLE heap : std::span(heaps, count)) {
        HeapLock(heap);
        for (PROCESS_HEAP_ENTRY entry = {}; HeapWalk(heap, &entry);)
            bytes += entry.wFlags & PROCESS_HEAP_ENTRY_BUSY ? entry.cbData : 0;
        HeapUnlock(heap);
    }
    return bytes;
}

/// Handles of both kinds are small numbers, so they can be counted by trying each.
static holdings_t holdings_count()
{
    holdings_t held = {0, 0, heap_bytesinuse()};
    for (uintptr_t value = 1; value < handle_range; value++) {
        DWORD ignored;
        held.handles += value % 4 == 0 && GetHandleInformation(reinterpret_cast<HANDLE>(value), &ignored);
        held.gdi_objects += GetObjectType(reinterpret_cast<HGDIOBJ>(value)) != 0;
    }
    return held;
}

static const matcher_t *shown_matcher()
{
    const lockguard_t guard(&sync);
    return manager_cur->matcher;
}

/// The loader and the window as the program runs them, over a real device and a real driverpack.
struct session_t {
    session_t()
    {
        verbose = 0;
        flags |= FLAG_NOSNAPSHOT;
        data_dir = built_path(L"dist/tools/QVR");
        copy_fixturepack(L"network.7z");
        mkdir_r(index_dir);

        for (bundle_t &bundle : bundles)
            bundle_init(&bundle);
        bench_quietly([&] {
            loader_start(bundles);
            gui.emplace();
            REQUIRE(wait_until([&] { return shown_matcher() != &world.bundle.matcher; }));
        });
    }

    ~session_t()
    {
        gui.reset();
        loader_shutdown();
        for (bundle_t &bundle : bundles)
            bundle_free(&bundle);
    }

    workspace_t workspace;
    realdevice_t device{{.hardwareids = {L"EXAMPLE\\NET_0001"}, .driver = testdriver_t{}}};
    world_t world{{}};
    bundle_t bundles[2];
    std::optional<testgui_t> gui;
};

static void rescan()
{
    const matcher_t *before = shown_matcher();
    viewport_rescan(RESCAN_KEEP);
    REQUIRE(wait_until([&] { return shown_matcher() != before; }));
}

static void change_theme()
{
    SendMessageW(hMain, WM_UPDATETHEME, 0, 0);
    SendMessageW(hMain, WM_PAINT, 0, 0);
    SendMessageW(hField, WM_PAINT, 0, 0);
}

/// The loader and the animation go on for a moment after the last round.
static holdings_t holdings_after(void (*round)(), int rounds)
{
    bench_quietly([=] {
        for (int i = 0; i < rounds; i++)
            round();
    });
    testgui_settle();
    Sleep(500);
    return holdings_count();
}

static void measure_leaks(const std::string &what, void (*round)())
{
    const holdings_t before = holdings_after(round, warmup_rounds);
    const holdings_t after = holdings_after(round, measured_rounds);
    REQUIRE((before.handles > 0 && before.gdi_objects > 0 && before.heap_bytes > 0));

    bench_atmost("Handles gained in 200 " + what, after.handles - before.handles, 0);
    bench_atmost("GDI objects gained in 200 " + what, after.gdi_objects - before.gdi_objects, 0);
    bench_atmost("Heap in use after 200 " + what + " against before", after.heap_bytes / before.heap_bytes,
                 1.01);
    bench_note("%d handles, %d GDI objects, %.0f bytes more than %.2f MB", after.handles, after.gdi_objects,
               after.heap_bytes - before.heap_bytes, before.heap_bytes / MEGABYTE);
}

TEST_CASE_FIXTURE(session_t, "a long session")
{
    measure_leaks("rescans", rescan);
    measure_leaks("theme changes", change_theme);
}

static double processor_ms()
{
    FILETIME created, ended, kernel, user;
    REQUIRE(GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user));
    constexpr double ticks_per_ms = 10'000;
    return static_cast<double>(bytes_load<uint64_t>(&kernel) + bytes_load<uint64_t>(&user)) / ticks_per_ms;
}

TEST_CASE_FIXTURE(session_t, "an idle window")
{
    testgui_settle();
    Sleep(500);
    const double before = processor_ms();
    Sleep(idle_ms);
    const double used = processor_ms() - before;
    REQUIRE(before > 0);

    // The processor time is counted in steps of 10 ms.
    bench_atmost("Share of one processor that an idle window uses", used / idle_ms, 0.005);
    bench_note("%.0f ms in %d ms", used, idle_ms);
}
