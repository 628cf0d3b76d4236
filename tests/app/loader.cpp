#include "app/loader.h"

#include "foundation/options.h"
#include "manager/carryover.h"
#include "manager/viewport.h"
#include "support/logcapture.h"
#include "support/program.h"
#include "support/workspace.h"
#include "support/world.h"

#include <doctest/doctest.h>

#include <algorithm>

static int handovers;

static LRESULT CALLBACK take_bundle(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != WM_BUNDLEREADY)
        return DefWindowProcW(window, message, wparam, lparam);
    const lockguard_t hold(&sync);
    manager_switch(&reinterpret_cast<bundle_t *>(wparam)->matcher);
    handovers++;
    return 0;
}

// Loads a snapshot of one device that the network pack has drivers for.
struct loaderfixture_t {
    loaderfixture_t()
    {
        REQUIRE(testcomputer_savesnapshot(
            {.maker = L"Example", .devices = {{L"Net", {L"EXAMPLE\\NET_0001"}}}}, state_file));
        copy_fixturepack(L"network.7z");
        runmode = RUNMODE_SNAPSHOT;
        index_dir = output_dir = log_dir_expanded = L".";
        handovers = 0;
        for (bundle_t &bundle : bundles)
            bundle_init(&bundle);
    }

    ~loaderfixture_t()
    {
        DestroyWindow(hMain.exchange(nullptr));
        for (bundle_t &bundle : bundles)
            bundle_free(&bundle);
    }

    workspace_t workspace;
    world_t world{{}};
    logcapture_t log;
    std::string logged;
    bundle_t bundles[2] = {};
};

static void open_window()
{
    hMain = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongW(hMain, GWL_WNDPROC, reinterpret_cast<LONG>(take_bundle));
    loader_windowready();
}

// The loader's own lines so far, without their stars.
static std::string cycle(loaderfixture_t *fixture)
{
    const std::string &text = fixture->logged += logcapture_take(&fixture->log);
    std::string lines;
    for (size_t at = 0; (at = text.find("*** ", at)) != std::string::npos; at = text.find('\n', at))
        lines += text.substr(at, text.find('\n', at) - at + 1);
    std::erase_if(lines, [](char letter) { return letter == '*' || letter == ' '; });
    std::ranges::replace(lines, '\n', ' ');
    return lines;
}

static bool cycle_reaches(loaderfixture_t *fixture, const std::string &expected)
{
    return wait_until([&] {
        for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);)
            DispatchMessageW(&message);
        return cycle(fixture) == expected;
    });
}

TEST_CASE_FIXTURE(loaderfixture_t, "each load is handed over, the first not before there is a window")
{
    flags |= FLAG_INDEX_HR;
    loader_start(bundles);
    CHECK(wait_until([&] { return cycle(this) == "START1,0 " && contains(logged, "Indexing "); }));
    open_window();
    CHECK(cycle_reaches(this, "START1,0 FINISH "));
    CHECK(manager_cur->matcher == &bundles[0].matcher);
    CHECK(manager_devicerows(manager_cur).size() == 4);
    CHECK(manager_cur->items[FIXEDITEM_INDEXING].visible == 0);
    CHECK(DeleteFileW(L"network.txt"));

    loader_request();
    CHECK(cycle_reaches(this, "START1,0 FINISH START0,1 FINISH "));
    loader_shutdown();
    CHECK(cycle(this) == "START1,0 FINISH START0,1 FINISH ");
    CHECK(handovers == 2);
    CHECK(manager_cur->matcher == &bundles[1].matcher);
    CHECK_FALSE(path_exists(L"network.txt"));
}

TEST_CASE_FIXTURE(loaderfixture_t, "requests during a load cancel it, and lead to exactly one more")
{
    {
        // The load cannot get far without the lock.
        const lockguard_t hold(&sync);
        loader_start(bundles);
        open_window();
        CHECK(cycle_reaches(this, "START1,0 "));
        loader_request();
        loader_request();
    }
    CHECK(cycle_reaches(this, "START1,0 CANCEL START1,0 FINISH "));
    loader_shutdown();
    CHECK(handovers == 1);
    CHECK(logged.rfind("Indexing ") < logged.find("CANCEL"));
}

TEST_CASE_FIXTURE(loaderfixture_t, "a request while a cancelled load saves does not cancel the next load too")
{
    // Called while the archive is read, and again while its index is saved.
    bundles[0].collection.report = [](const indexprogress_t *) { loader_request(); };
    loader_start(bundles);
    open_window();
    CHECK(cycle_reaches(this, "START1,0 CANCEL START1,0 FINISH "));
    loader_shutdown();
}

TEST_CASE_FIXTURE(loaderfixture_t,
                  "without a window the one load is cancelled, however early or late the stop comes")
{
    flags |= FLAG_NOGUI;
    loader_start(bundles);
    SUBCASE("at once") {}
    SUBCASE("when it has come to the matching")
    {
        CHECK(wait_until([&] { return !cycle(this).empty() && contains(logged, "Marker: "); }));
    }
    loader_shutdown();
    CHECK(cycle(this) == "START1,0 CANCEL ");
    CHECK(path_exists(L"network.bin"));
}
