/*
 * Checks which rows the manager shows, selects, unfolds and clears. Most filter cases give
 * candidates hand-made verdicts, run manager_filter, and compare a string with one digit for each
 * device row. The other cases use worlds whose verdicts come from the matcher itself, and drive
 * the list as a user would, with select all, toggle, expand and close. The code under test works
 * on the shared manager_cur and also depends on globals such as filters, flags, runmode and
 * install_state, so a test sets these before the call that depends on them.
 */
#include "manager/selection.h"

#include "foundation/options.h"
#include "manager/viewport.h"
#include "support/world.h"
#include "vault/vault.h"

#include <doctest/doctest.h>

// The defaults describe a signed candidate from a fitting section, so a case spells out only what
// departs from that. In status, the tens digit tells missing (1), newer (2), current (4) or old
// (8), and the last digit better (1), same (2), worse (4), with 8 added for invalid; 0x800 marks a
// duplicate. So 0x2A is newer, same and invalid.
struct verdict_t {
    int32_t status;
    compat_t compat = COMPAT_SIGNED;
    int32_t decorscore = 1;
};

// One digit for each device row.
static std::string column(auto field)
{
    // Fields with values of one digit keep a row's place in the string equal to its index among
    // the device rows. A larger value, such as a status text, would take several characters, which
    // is why such columns are compared only when they are expected to be 0.
    std::string digits;
    for (const drvitem_t &row : manager_devicerows(manager_cur))
        digits += std::to_string(row.*field);
    return digits;
}

// One device whose candidates, all copies of one INF, have these verdicts, filtered.
struct verdictworld_t {
    verdictworld_t(uint32_t show, const std::vector<verdict_t> &verdicts, uint32_t problem = 0)
        : world({.devices = {{.hardwareids = {L"X\\1"}, .problem = problem}}},
                {{.infs = std::vector<testinf_t>(verdicts.size(), {{"X\\1"}})}})
    {
        // The INFs are identical, so the matcher's own verdicts would be alike apart from
        // duplicate marks. They are overwritten here, after matching and before the manager is
        // populated and filtered, and the order of verdicts becomes the order of rows.
        for (size_t i = 0; i < verdicts.size(); i++) {
            world.bundle.matcher.hwids[i].status = verdicts[i].status;
            world.bundle.matcher.hwids[i].compat = verdicts[i].compat;
            world.bundle.matcher.hwids[i].decorscore = verdicts[i].decorscore;
        }
        manager_populate(manager_cur);
        manager_filter(manager_cur, show);
    }

    world_t world;
};

// Builds a new world for each call, so no tick or result from one check can keep a row visible in
// the next.
static std::string shown(uint32_t show, const std::vector<verdict_t> &verdicts, uint32_t problem = 0)
{
    const verdictworld_t device(show, verdicts, problem);
    return column(&drvitem_t::visible);
}

// Rows: Net with two valid candidates and an invalid one, Sound with one, and Unknown without any.
struct listfixture_t {
    // The second INF has a section for each of two architectures. One of them cannot fit the
    // Windows at hand, which gives Net its invalid third row. Column strings therefore have five
    // digits: three for Net, then Sound, then Unknown.
    world_t world{
        {.devices = {{L"Net", {L"X\\NET"}},
                     {L"Sound", {L"X\\SOUND"}},
                     {.name = L"Unknown", .problem = PROBLEM_NODRIVER}}},
        {{L"net.7z", {{{"X\\NET"}, "one"}, {.ids = {"X\\NET"}, .decorations = {"NTamd64", "NTx86"}}}},
         {L"sound.7z", {{{"X\\SOUND"}}}}}};
    // Members are initialized in the order of declaration, so this has to stay below world, whose
    // construction comes before manager_cur is read.
    drvitem_t *restorepoint = &manager_cur->items[FIXEDITEM_RESTOREPOINT];
};

TEST_CASE("each filter shows the candidates of its status")
{
    const std::vector<verdict_t> all = {{0x10}, {0x22}, {0x42}, {0x82}, {0x01}, {0x44}, {0x09, COMPAT_NO}};
    CHECK(shown(0, all) == "0000000");
    CHECK(shown(FILTER_SHOW_MISSING, all) == "1000000");
    CHECK(shown(FILTER_SHOW_NEWER, all) == "0100000");
    // The current filter takes in the row of worse rank too, 0x44, when it is the only filter set.
    CHECK(shown(FILTER_SHOW_CURRENT, all) == "0010010");
    CHECK(shown(FILTER_SHOW_OLD, all) == "0001000");
    CHECK(shown(FILTER_SHOW_BETTER, all) == "0000100");
    CHECK(shown(FILTER_SHOW_WORSE_RANK, all) == "0000010");
    // The invalid row 0x09 also carries the better bit. The better filter alone leaves it hidden,
    // as two checks above, and it appears once "Show invalid" joins in.
    CHECK(shown(FILTER_SHOW_BETTER | FILTER_SHOW_INVALID, all) == "0000101");
}

TEST_CASE("an unlisted or worse candidate is offered only to a device with a problem, or on request")
{
    // In order: newer but unsigned, newer but worse in rank, missing and unsigned, missing and
    // incompatible. The third is offered even to a device without a problem, since nothing is
    // installed that it could spoil. The fourth needs "Show invalid" whatever the problem is.
    const std::vector<verdict_t> doubtful = {
        {0x22, COMPAT_YES}, {0x24}, {0x10, COMPAT_YES}, {0x10, COMPAT_NO}};
    constexpr uint32_t newer = FILTER_SHOW_NEWER | FILTER_SHOW_MISSING;
    // A device that the user has disabled is not a broken one.
    const struct {
        uint32_t problem;
        const char *shown;
    } problems[] = {{0, "0010"}, {PROBLEM_DISABLED, "0010"}, {PROBLEM_NODRIVER, "1110"}, {10, "1110"}};
    for (const auto &[problem, expected] : problems) {
        CAPTURE(problem);
        CHECK(shown(newer, doubtful, problem) == expected);
    }
    // Asking for old or worse drivers opens the rules for the unsigned row as well as for the
    // worse one, though neither filter names it.
    CHECK(shown(newer | FILTER_SHOW_OLD, doubtful) == "1110");
    CHECK(shown(newer | FILTER_SHOW_WORSE_RANK, doubtful) == "1110");
    CHECK(shown(newer | FILTER_SHOW_INVALID, doubtful) == "1111");
    // With the current filter alone the unsigned current driver is hidden and the worse one shown.
    // Adding the newer filter, on the next line, hides the worse one.
    CHECK(shown(FILTER_SHOW_CURRENT, {{0x42, COMPAT_YES}, {0x44}}) == "01");
    CHECK(shown(FILTER_SHOW_CURRENT | FILTER_SHOW_NEWER, {{0x42}, {0x44}}) == "10");
}

TEST_CASE("only the best is shown, and nothing that ranks below the current driver")
{
    CHECK(shown(0x4a6, {{0x22}, {0x22}}) == "10");
    // The first row is old and no better, the second unsigned, so the third, old but better, takes
    // the device's one place. The fourth would qualify too but comes too late.
    CHECK(shown(0x4a6, {{0x82}, {0x22, COMPAT_YES}, {0x81}, {0x21}}) == "0010");
    // The current driver stands first and is not itself shown by this filter, yet it still stops
    // the newer row ranked below it.
    CHECK(shown(0x4a6, {{0x42}, {0x22}}) == "00");
    // A current row that is invalid or a duplicate does not count as the installed driver here, so
    // the newer row below is still offered.
    CHECK(shown(0x4a6, {{0x4A, COMPAT_NO}, {0x842}, {0x22}}) == "001");
    // The incompatible row does not use up the one place; the unsigned one after it does, and so
    // hides the signed one that ranks lower.
    CHECK(shown(0x4a6, {{0x10, COMPAT_NO}, {0x10, COMPAT_YES}, {0x10}}) == "010");
}

TEST_CASE("duplicates are shown on request, and only beside a twin that is shown")
{
    constexpr uint32_t show = FILTER_SHOW_NEWER | FILTER_SHOW_DUP;
    CHECK(shown(FILTER_SHOW_NEWER, {{0x22}, {0x822}}) == "10");
    // The duplicate's own status says old, which this filter does not show. It appears because it
    // follows its twin.
    CHECK(shown(show, {{0x22}, {0x882}}) == "11");
    CHECK(shown(show, {{0x82}, {0x882}}) == "00");
    // Here the duplicate's own status would pass the filter, but the twin before it is hidden, and
    // that decides.
    CHECK(shown(show, {{0x82}, {0x822}}) == "00");
    CHECK(shown(show, {{0x82}, {0x882}, {0x82}}) == "000");
    // Duplicates do not compete for the one place, so both stand beside the row that holds it.
    CHECK(shown(show | FILTER_SHOW_ONE, {{0x22}, {0x822}, {0x822}}) == "111");
    // The current driver keeps the older copy from being offered, and so the duplicate of it too.
    CHECK(shown(show | FILTER_SHOW_ONE | FILTER_SHOW_BETTER, {{0x42}, {0x81}, {0x881}}) == "000");
}

TEST_CASE("a device without candidates is shown by its own filter alone, and is never selected")
{
    // No archives are given, so each device gets a single row without a candidate. In order they
    // lack a driver, run an unknown one, and need none.
    const world_t world({.devices = {{.problem = PROBLEM_NODRIVER}, {.driver = {{L"X\\1"}}}, {}}});
    const std::pair<uint32_t, std::string> cases[] = {{FILTER_SHOW_NF_MISSING, "100"},
                                                      {FILTER_SHOW_NF_UNKNOWN, "010"},
                                                      {FILTER_SHOW_NF_STANDARD, "001"},
                                                      {~0x380u, "000"}};
    // The first device row gets a tick and a result before each pass. manager_filter must drop the
    // tick, and the result must not keep the row in view: the second case expects "010". The last
    // case sets every bit outside 0x380, and still no row shows.
    for (const auto &[show, expected] : cases) {
        manager_cur->items[FIXEDITEM_COUNT].checked = true;
        manager_cur->items[FIXEDITEM_COUNT].status = STR_INST_OK;
        manager_filter(manager_cur, show);
        CHECK(column(&drvitem_t::visible) == expected);
        CHECK(column(&drvitem_t::checked) == "000");
    }
}

TEST_CASE_FIXTURE(listfixture_t, "no filter hides a row that is selected or carries a result")
{
    world_row(L"Net", 2)->checked = true;
    world_row(L"Sound")->status = STR_INST_OK;
    manager_filter(manager_cur, 0);
    // With no filter set, the tick alone keeps Net's third row, an invalid one, and the result
    // alone keeps Sound.
    CHECK(column(&drvitem_t::visible) == "00110");
    CHECK(column(&drvitem_t::checked) == "00100");
}

TEST_CASE_FIXTURE(listfixture_t, "the list offers a restore point or says that there are no updates")
{
    const auto offers = [&](uint32_t show) {
        manager_filter(manager_cur, show);
        return std::pair(restorepoint->visible, manager_cur->items[FIXEDITEM_NOUPDATES].visible);
    };
    CHECK(offers(FILTER_DEFAULT) == std::pair(1, 0));
    CHECK(restorepoint->status == STR_RESTOREPOINT);
    // This filter shows the device Unknown, but a row without a candidate is nothing to install,
    // so the list still says that there are no updates.
    CHECK(offers(FILTER_SHOW_NF_MISSING) == std::pair(0, 1));

    SUBCASE("neither for a snapshot")
    {
        runmode = RUNMODE_SNAPSHOT;
        CHECK(offers(0) == std::pair(0, 0));
    }
    SUBCASE("no restore point when it is switched off")
    {
        flags |= FLAG_NORESTOREPNT;
    }
    // Doctest runs the case again from the top for each subcase, so this check is reached once
    // with the snapshot mode and once with the flag. With either, the default filter offers no
    // restore point, and the updates it shows keep the other message away.
    CHECK(offers(FILTER_DEFAULT) == std::pair(0, 0));
}

TEST_CASE_FIXTURE(listfixture_t,
                  "select all takes each device's first shown row, unless a row of it has a result")
{
    // Without FILTER_SHOW_ONE, Net shows two rows, so there is a choice of which to take.
    manager_filter(manager_cur, FILTER_DEFAULT & ~FILTER_SHOW_ONE);
    // A tick on the second row must move to the first, not remain as a second selection for the
    // same device.
    world_row(L"Net", 1)->checked = true;
    manager_selectall(manager_cur);
    CHECK(column(&drvitem_t::checked) == "10010");
    // The restore point is ticked too but is not counted as pending.
    CHECK(manager_countpending(manager_cur) == 2);
    CHECK(restorepoint->checked);

    manager_selectnone(manager_cur);
    CHECK(column(&drvitem_t::checked) == "00000");
    CHECK_FALSE(restorepoint->checked);

    // A result on either of Net's rows must bar the whole device, so the mark is put on one row at
    // a time and removed at the end of the round. The restore point, already created, is not
    // ticked again although Sound is selected.
    for (const int installed : {0, 1}) {
        CAPTURE(installed);
        world_row(L"Net", installed)->status = STR_INST_FAILED;
        restorepoint->status = STR_REST_CREATED;
        manager_selectall(manager_cur);
        CHECK(column(&drvitem_t::checked) == "00010");
        CHECK_FALSE(restorepoint->checked);
        world_row(L"Net", installed)->status = 0;
    }
}

TEST_CASE("select all passes over what only \"Show invalid\" shows, which can still be ticked by hand")
{
    constexpr uint32_t show = FILTER_SHOW_INVALID | FILTER_SHOW_NEWER | FILTER_SHOW_MISSING;
    struct selectcase_t {
        uint32_t show;
        std::vector<verdict_t> verdicts;
        std::string shown;
        std::string selected; ///< A restore point is ticked with anything selected, and only then.
    };
    // In the last case the first row is there only because of "Show invalid", as its decorscore is
    // 0. The second takes the one place and the tick, and the third is hidden. Unsigned is enough
    // for the status 0x10 there, while an unsigned 0x22 is passed over.
    const selectcase_t cases[] = {
        {show, {{0x22, COMPAT_NO}, {0x22}}, "11", "01"},
        {show, {{0x22, COMPAT_SIGNED, 0}, {0x22}}, "11", "01"},
        {show, {{0x10, COMPAT_NO}, {0x10}}, "11", "01"},
        {show, {{0x2A, COMPAT_NO}}, "1", "0"},
        // Shown only because "Show invalid" also opens the rules: not signed for this Windows.
        {show, {{0x22, COMPAT_YES}}, "1", "0"},
        // What the view adds takes no device's one place: the row offered without it stays beside it.
        {show | FILTER_SHOW_ONE, {{0x22, COMPAT_SIGNED, 0}, {0x22}}, "11", "01"},
        {show | FILTER_SHOW_ONE, {{0x22, COMPAT_YES}, {0x22}}, "11", "01"},
        {show | FILTER_SHOW_ONE, {{0x10, COMPAT_YES, 0}, {0x10, COMPAT_YES}}, "11", "01"},
        {show | FILTER_SHOW_ONE, {{0x10, COMPAT_YES, 0}, {0x10, COMPAT_YES}, {0x10}}, "110", "010"},
    };
    for (const selectcase_t &test : cases) {
        const verdictworld_t device(test.show, test.verdicts);
        CHECK(column(&drvitem_t::visible) == test.shown);
        // The restore point has to be on offer; otherwise its missing tick below would prove
        // nothing about the selection.
        REQUIRE(manager_cur->items[FIXEDITEM_RESTOREPOINT].visible);
        manager_selectall(manager_cur);
        CHECK(column(&drvitem_t::checked) == test.selected);
        CHECK(manager_cur->items[FIXEDITEM_RESTOREPOINT].checked ==
              (test.selected.find('1') != std::string::npos));
    }

    const verdictworld_t device(show, {{0x2A, COMPAT_NO}});
    // FIXEDITEM_COUNT is the index of the first device row, since the fixed rows come before it.
    manager_toggle(manager_cur, FIXEDITEM_COUNT);
    CHECK(column(&drvitem_t::checked) == "1");
}

TEST_CASE("select all takes the row that the filter shows, not an alternative that unfolding shows above it")
{
    // An older driver that matches as well as the installed one, and a newer one that matches worse, which
    // "Show worse rank" offers.
    const verdictworld_t device(FILTER_DEFAULT | FILTER_SHOW_WORSE_RANK,
                                {{STATUS_OLD | STATUS_SAME}, {STATUS_NEW | STATUS_WORSE}});
    REQUIRE(column(&drvitem_t::visible) == "01");
    manager_expand(manager_cur, FIXEDITEM_COUNT + 1);
    // Unfolding adds 2 to the shown row, making 3, and gives the alternative a plain 2. Both are
    // now nonzero, so taking the first nonzero row would wrongly select the older driver.
    REQUIRE(column(&drvitem_t::visible) == "23");
    manager_selectall(manager_cur);
    CHECK(column(&drvitem_t::checked) == "01");
}

TEST_CASE_FIXTURE(listfixture_t, "choosing an alternative replaces the selection and collapses the device")
{
    const int32_t best = world_findrow(L"Net");
    // The invalid third row is left out of the count, and unfolding leaves it at 0 as well.
    CHECK(manager_countvalid(manager_cur, world_row(L"Net")->group) == 2);
    manager_selectall(manager_cur);
    manager_expand(manager_cur, best);
    CHECK(column(&drvitem_t::visible) == "32011");

    manager_toggle(manager_cur, best + 1);
    CHECK(column(&drvitem_t::checked) == "01010");
    // The device is folded again. The 4 keeps the chosen alternative in view, although the filter
    // itself shows only the best row.
    CHECK(column(&drvitem_t::visible) == "14011");

    manager_toggle(manager_cur, best + 1);
    CHECK(column(&drvitem_t::checked) == "00010");
    // No installation is running, so removing the tick leaves no "stopping" text behind.
    CHECK(world_row(L"Net", 1)->status == 0);
}

TEST_CASE("a device that lacks its driver offers no unusable alternative, unless they are asked for")
{
    const world_t world({.devices = {{L"Net", {L"X\\NET"}, {}, PROBLEM_NODRIVER}}},
                        {{L"net.7z", {{.ids = {"X\\NET"}, .decorations = {"NTamd64", "NTx86"}}}}});
    // The section for the other architecture carries no invalid bit, because a missing driver is
    // reported as such before its fit is judged. The status alone therefore cannot tell that this
    // row is unusable.
    REQUIRE(world_row(L"Net", 1)->hwidmatch->status == STATUS_MISSING);
    struct expandcase_t {
        uint32_t show;
        int offered;
        std::string expanded;
    };
    const expandcase_t cases[] = {{FILTER_DEFAULT, 1, "30"}, {FILTER_DEFAULT | FILTER_SHOW_INVALID, 2, "32"}};
    for (const expandcase_t &test : cases) {
        // manager_countvalid and manager_expand take no filter as an argument, yet their results
        // depend on it, so the global is set along with the call to manager_filter.
        filters = test.show;
        manager_filter(manager_cur, filters);
        CHECK(manager_countvalid(manager_cur, world_row(L"Net")->group) == test.offered);
        manager_expand(manager_cur, world_findrow(L"Net"));
        CHECK(column(&drvitem_t::visible) == test.expanded);
    }
}

TEST_CASE_FIXTURE(listfixture_t, "only candidates and the restore point can be toggled")
{
    // A device row without a candidate, a fixed row that is not selectable, and indexes below and
    // beyond the list must all be ignored without a tick anywhere.
    for (const int32_t index : {world_findrow(L"Unknown"), int32_t{FIXEDITEM_INSTALL}, -1, 1000})
        manager_toggle(manager_cur, index);
    for (const drvitem_t &row : manager_rows(manager_cur))
        CHECK_FALSE(row.checked);

    manager_toggle(manager_cur, FIXEDITEM_RESTOREPOINT);
    CHECK(restorepoint->checked);
    CHECK(column(&drvitem_t::checked) == "00000");
}

TEST_CASE_FIXTURE(listfixture_t,
                  "a row unselected during an installation says so until the results are closed")
{
    manager_selectall(manager_cur);
    install_state = INSTALL_RUNNING;
    // Sound was ticked by select all, so this toggle unticks it while the installation is under
    // way.
    manager_toggle(manager_cur, world_findrow(L"Sound"));
    CHECK(world_row(L"Sound")->status == STR_INST_STOPPING);

    // From here the state is that of a finished installation, with leftovers planted in the
    // progress, the install row and the restore point for manager_closeinstall to clear.
    install_state = INSTALL_IDLE;
    world_row(L"Sound")->progress = 500;
    manager_cur->items[FIXEDITEM_INSTALL].visible = 1;
    restorepoint->status = STR_REST_CREATED;
    filters = 0;
    // A message-only window stands in for the main window. Its queue belongs to this thread, so
    // the rescan request can be fetched with PeekMessageW without a message loop.
    hMain = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    manager_closeinstall(manager_cur);
    MSG request = {};
    CHECK(PeekMessageW(&request, hMain, WM_DEVICECHANGE, WM_DEVICECHANGE, PM_REMOVE));
    CHECK(request.lParam == RESCAN_FRESH);
    // The global is emptied in the same step, so that no later code sends to a destroyed window.
    DestroyWindow(hMain.exchange(nullptr));
    CHECK(column(&drvitem_t::status) == "00000");
    CHECK(column(&drvitem_t::progress) == "00000");
    // With the filter at 0, Net's first row stays because it is still ticked. Sound has lost both
    // its tick and its result, so it goes.
    CHECK(column(&drvitem_t::visible) == "10000");
    CHECK(manager_cur->items[FIXEDITEM_INSTALL].visible == 0);
    CHECK(restorepoint->status == STR_RESTOREPOINT);
}
