/*
 * Checks what a new driver list takes over from the one it replaces: ticks, results, progress,
 * positions, visibility and the item being processed. A case changes rows of manager_cur, calls
 * rescan with other devices or packs, and looks at the rows of the new list. Carrying over depends
 * on RESCAN_KEEPSTATE in the global install_mode, which the fixture sets. Rows have to be looked
 * up again after a rescan, because an old index may belong to another row by then.
 */
#include "manager/carryover.h"

#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "manager/preview.h"
#include "manager/selection.h"
#include "support/logcapture.h"
#include "support/world.h"
#include "vault/vault.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <list>
#include <map>

static const testdevice_t net = {L"Net", {L"X\\NET"}, {}, PROBLEM_NODRIVER};
static const testdevice_t sound = {L"Sound", {L"X\\SOUND"}, {}, PROBLEM_NODRIVER};
static const testpack_t netpack = {L"net.7z", {{{"X\\NET"}}}};
static const testpack_t soundpack = {L"sound.7z", {{{"X\\SOUND"}}}};

// Each pack's only entry has the index 0, so that index alone tells no two rows apart.
struct rescanfixture_t {
    // The body runs after world has been built, so the flag is in place for the first call of
    // rescan.
    rescanfixture_t() { install_mode = RESCAN_KEEPSTATE; }

    world_t world{{.devices = {net, sound}}, {netpack, soundpack}};
    // manager_switch gets a pointer into the newest bundle, so bundles must stay where they are.
    // Adding to a std::list never moves its elements, whereas a growing vector would. Earlier
    // bundles live on until the fixture is destroyed.
    std::list<testbundle_t> later;
};

static void rescan(rescanfixture_t *fixture, const std::vector<testdevice_t> &devices,
                   const std::vector<testpack_t> &packs)
{
    manager_switch(&fixture->later.emplace_back(testcomputer_t{.devices = devices}, packs).matcher);
}

static int selected_rows()
{
    return std::ranges::count(manager_devicerows(manager_cur), true, &drvitem_t::checked);
}

TEST_CASE_FIXTURE(rescanfixture_t,
                  "an installed driver stays in view with its result, wherever its row has gone")
{
    drvitem_t *row = world_row(L"Sound");
    row->checked = true;
    row->status = STR_INST_OK;
    row->error = 5;
    row->progress = 700;
    row->curpos = 1234;
    install_item = world_findrow(L"Sound");
    manager_setitemtext(manager_cur, FIXEDITEM_INDEXING, L"busy", 10);

    // The installed driver now equals the pack's candidate, which therefore reads as current and
    // same. The row has to stay visible all the same, so that the user can see its result.
    testdevice_t installed = sound;
    installed.problem = 0;
    installed.driver = {.version = {15, 6, 2012, 2, 0, 0, 0}};
    rescan(this, {installed, {L"Card", {L"X\\CARD"}}, net},
           {{L"card.7z", {{{"X\\CARD"}}}}, netpack, soundpack});

    // The Sound device now comes first, but its row is the third: the rows follow the order of the
    // packs, here Card, Net, Sound. install_item therefore has to move from FIXEDITEM_COUNT + 1 to
    // FIXEDITEM_COUNT + 2.
    row = world_row(L"Sound");
    CHECK(row->hwidmatch->status == (STATUS_CURRENT | STATUS_SAME));
    CHECK(row->visible == VISIBLE_SHOWN);
    CHECK(row->checked);
    CHECK(row->status == STR_INST_OK);
    CHECK(row->error == 5);
    CHECK(row->progress == 700);
    CHECK(row->curpos == 1234);
    CHECK(selected_rows() == 1);
    CHECK(install_item == FIXEDITEM_COUNT + 2);
    CHECK(manager_cur->text[FIXEDITEM_INDEXING] == std::wstring(L"busy"));
    CHECK(manager_cur->items[FIXEDITEM_INDEXING].visible == 1);
}

// doctest runs the body once for each SUBCASE, with a new fixture every time, so each variant
// starts with Net ticked and being processed, and ends at the two checks at the bottom.
TEST_CASE_FIXTURE(rescanfixture_t, "a tick never passes to another pack, device or entry")
{
    manager_toggle(manager_cur, world_findrow(L"Net"));
    install_item = world_findrow(L"Net");

    SUBCASE("another pack")
    {
        // Only the name of the pack differs; its INF is the same one.
        rescan(this, {net, sound}, {{L"other.7z", netpack.infs}, soundpack});
    }
    SUBCASE("a pack of the same name in another folder")
    {
        drp_dir = L"elsewhere";
        rescan(this, {net, sound}, {netpack, soundpack});
    }
    SUBCASE("another device of the same kind")
    {
        // The twin shares its name and hardware ID with Net, so the instance path alone tells them
        // apart.
        testdevice_t twin = net;
        twin.instance = L"X\\NET\\1";
        rescan(this, {twin, sound}, {netpack, soundpack});
    }
    SUBCASE("another INF that has taken the entry's index")
    {
        // Pack name, hardware ID and index 0 all equal those of the old candidate. Only the name
        // and the date of the INF reveal that this is another driver.
        rescan(this, {net}, {{L"net.7z", {{.ids = {"X\\NET"}, .name = "other.inf", .date = "01/01/2001"}}}});
    }
    SUBCASE("the device is gone")
    {
        rescan(this, {sound}, {netpack, soundpack});
    }
    CHECK(selected_rows() == 0);
    // With its row gone, install_item falls back to 0 instead of naming whichever row has taken
    // the old index.
    CHECK(install_item == 0);
}

TEST_CASE_FIXTURE(rescanfixture_t,
                  "a result stays with its entry when the pack has put another INF before it")
{
    world_row(L"Net")->status = STR_INST_OK;
    testpack_t grown = netpack;
    // The inserted INF pushes Net's entry from index 0 to 1, so the entry has to be recognised by
    // its content.
    grown.infs.insert(grown.infs.begin(), {.ids = {"X\\CARD"}, .folder = "card\\"});
    rescan(this, {net, sound}, {grown, soundpack});

    const drvitem_t *row = world_row(L"Net");
    REQUIRE(row->hwidmatch->hwid == 1);
    CHECK(row->status == STR_INST_OK);
    // Selecting all must pass over a row that already reports a successful installation.
    manager_selectall(manager_cur);
    CHECK_FALSE(row->checked);
}

TEST_CASE_FIXTURE(
    rescanfixture_t,
    "each copy of an INF keeps its result when the packs, and the folders in them, change places")
{
    const auto copies = [](const wchar_t *name, std::vector<std::string> folders) {
        testpack_t pack = {name};
        // folders is a copy, so moving its strings out leaves the caller's list whole for the
        // second pack.
        for (std::string &folder : folders)
            pack.infs.push_back({.ids = {"X\\NET"}, .folder = std::move(folder)});
        return pack;
    };
    const auto place = [](const drvitem_t &row) {
        return text_narrow(hwidmatch_getpackname(row.hwidmatch)) + hwidmatch_getinfdir(row.hwidmatch);
    };
    const std::vector<std::string> folders = {"one\\", "two\\", "three\\"};
    const std::vector<std::string> reversed(folders.rbegin(), folders.rend());
    rescan(this, {net}, {copies(L"a.7z", folders), copies(L"b.7z", folders)});
    std::map<std::string, int32_t> results;
    for (drvitem_t &row : manager_devicerows(manager_cur)) {
        // The six rows get the values 1 to 6, all distinct and none zero. The size is read in a
        // statement of its own, before the map gains the new key.
        row.error = static_cast<int32_t>(results.size()) + 1;
        results[place(row)] = row.error;
    }

    // Both orders are turned round: folder one of a.7z goes from the first pack's entry 0 to the
    // second pack's entry 2, while folder two keeps entry 1 but in the other pack. Pack name and
    // folder together still identify a copy. results.at throws for an unknown place, which fails
    // the case instead of quietly adding a zero.
    rescan(this, {net}, {copies(L"b.7z", reversed), copies(L"a.7z", reversed)});
    REQUIRE(results.size() == 6);
    for (const drvitem_t &row : manager_devicerows(manager_cur))
        CHECK(row.error == results.at(place(row)));
}

TEST_CASE_FIXTURE(rescanfixture_t, "of two like devices, the one that was selected stays selected")
{
    testdevice_t twin = net;
    twin.instance = L"X\\NET\\1";
    rescan(this, {net, twin}, {netpack});
    // This ticks the twin, which is in the second row. Once the devices have changed places it is
    // in the first, and both the tick and install_item have to go with it.
    manager_toggle(manager_cur, FIXEDITEM_COUNT + 1);
    install_item = FIXEDITEM_COUNT + 1;

    rescan(this, {twin, net}, {netpack});
    CHECK(manager_cur->items[FIXEDITEM_COUNT].checked);
    CHECK(selected_rows() == 1);
    CHECK(install_item == FIXEDITEM_COUNT);
}

TEST_CASE_FIXTURE(rescanfixture_t, "a device that loses its candidate keeps its result, but hands no tick on")
{
    world_row(L"Net")->checked = true;
    world_row(L"Net")->status = STR_INST_FAILED;
    // Without packs the row has no candidate left. The result belongs to the device and stays,
    // while the tick was meant for the candidate and goes. The second rescan shows that the tick
    // was not just dormant: a candidate from another pack must not inherit it.
    rescan(this, {net}, {});
    CHECK(world_row(L"Net")->status == STR_INST_FAILED);
    CHECK(manager_countpending(manager_cur) == 0);

    rescan(this, {net}, {{L"other.7z", netpack.infs}});
    CHECK(selected_rows() == 0);
}

TEST_CASE_FIXTURE(rescanfixture_t, "a device that gains its first candidate is shown as the filter decides")
{
    struct gaincase_t {
        testdevice_t device;
        testinf_t inf;
        int32_t before;
        int32_t after;
    };
    // Known has a working driver and stays hidden until a pack offers something for it. Lacking is
    // shown as a device without a driver until its only candidate turns out to be for Itanium,
    // which this computer cannot use. Carrying the old visibility over would fail both.
    const gaincase_t cases[] = {
        {{L"Known", {L"X\\KNOWN"}, {}, 0, {}, testdriver_t{}}, {{"X\\KNOWN"}}, 0, VISIBLE_SHOWN},
        {{L"Lacking", {L"X\\LACKING"}, {}, PROBLEM_NODRIVER},
         {.ids = {"X\\LACKING"}, .decorations = {"NTia64"}},
         VISIBLE_SHOWN,
         0},
    };
    for (const gaincase_t &test : cases) {
        rescan(this, {test.device}, {});
        CHECK(world_row(test.device.name)->visible == test.before);
        rescan(this, {test.device}, {{L"new.7z", {test.inf}}});
        CHECK(world_row(test.device.name)->visible == test.after);
    }
}

TEST_CASE_FIXTURE(rescanfixture_t, "the restore point stays the item being processed")
{
    // A fixed item has the same index in every list, so it is kept as it is and not looked for
    // among the devices.
    install_item = FIXEDITEM_RESTOREPOINT;
    rescan(this, {net}, {netpack});
    CHECK(install_item == FIXEDITEM_RESTOREPOINT);
}

TEST_CASE_FIXTURE(rescanfixture_t, "a request for a fresh list drops the selection once")
{
    manager_selectall(manager_cur);
    // Plain assignment removes RESCAN_KEEPSTATE, which is the request for a fresh list. The next
    // rescan drops both ticks and sets the flag again, so the one after it keeps them.
    install_mode = INSTALLMODE_INSTALL;
    rescan(this, {net, sound}, {netpack, soundpack});
    CHECK(selected_rows() == 0);
    CHECK(install_mode == (INSTALLMODE_INSTALL | RESCAN_KEEPSTATE));

    manager_selectall(manager_cur);
    rescan(this, {net, sound}, {netpack, soundpack});
    CHECK(selected_rows() == 2);
}

TEST_CASE_FIXTURE(rescanfixture_t, "the list says when it shows a snapshot or an extra folder")
{
    // false comes second, so the two items also have to disappear again after they were shown.
    for (const bool on : {true, false}) {
        runmode = on ? RUNMODE_SNAPSHOT : RUNMODE_LIVE;
        drpext_dir = on ? L"extra" : L"";
        rescan(this, {}, {});
        CHECK(manager_cur->items[FIXEDITEM_SNAPSHOT].visible == on);
        CHECK(manager_cur->items[FIXEDITEM_DRPEXT].visible == on);
    }
}

TEST_CASE_FIXTURE(rescanfixture_t,
                  "the theme preview shows every style, and the next list keeps nothing of it")
{
    std::vector<testdevice_t> devices;
    // The checks below reach as far as rows[20], so the list needs at least 21 device rows for the
    // preview to restyle.
    for (int i = 0; i < 25; i++)
        devices.push_back(
            {.name = text_format(L"Net %d", i), .hardwareids = {L"X\\NET"}, .driver = testdriver_t{}});
    rescan(this, devices, {netpack});
    manager_testitems(manager_cur);

    const std::span<drvitem_t> rows = manager_devicerows(manager_cur);
    CHECK(std::ranges::count(manager_rows(manager_cur), 0, &drvitem_t::visible) == 1 + 4);
    CHECK(selected_rows() == 2);
    CHECK(rows[1].status == STR_INST_INSTALL);
    CHECK(rows[8].hwidmatch->status == 0x842);
    CHECK(rows[17].hwidmatch->status == 0x84);
    CHECK(rows[20].hwidmatch == nullptr);
    CHECK(rows[20].devicematch->status == STATUS_NF_UNKNOWN);
    CHECK(rows[18].group == 5);
    CHECK(drpext_dir == L"drpext");

    // The rows no longer follow the matcher's records, and every operation has to bear that.
    manager_filter(manager_cur, UINT32_MAX);
    manager_selectall(manager_cur);
    manager_testitems(manager_cur);

    // The preview has also set the global drpext_dir, and this call empties it. The first rescan
    // then replaces the preview and the second replaces an ordinary list; neither may bring back a
    // tick, a status or a warning.
    manager_droppreviewfolder(manager_cur);
    CHECK(drpext_dir == L"");
    for (int load = 0; load < 2; load++) {
        rescan(this, devices, {netpack});
        CHECK(selected_rows() == 0);
        CHECK(world_row(L"Net 1")->status == 0);
        CHECK(manager_cur->items[FIXEDITEM_VIRUS_AUTORUN].visible == 0);
        CHECK_FALSE(manager_cur->preview);
    }
}

TEST_CASE_FIXTURE(rescanfixture_t, "the log lists the rows shown, and on request those that came and went")
{
    logcapture_t log;
    const std::vector<testdevice_t> plain(10, {L"Plain"});
    std::vector<testdevice_t> devices = plain;
    devices.push_back(net);
    devices.push_back({.name = L"Lost", .problem = PROBLEM_NODRIVER});
    verbose |= LOG_VERBOSE_DEVSYNC;
    rescan(this, devices, {netpack});
    // 11 fixed items with Net and Sound make 13 rows; with the twelve devices of the new list
    // there are 23.
    CHECK(logcapture_take(&log) == "{Updated 13->23\n}Updated\n");

    manager_print(manager_cur);
    std::string lines = logcapture_take(&log);
    // Net has a candidate and so gets the first device row, 11. The ten Plain rows, which are
    // hidden, take 12 to 21, and Lost gets 22. The closing [2] counts the rows printed.
    CHECK(
        lines.starts_with("{manager_print\n$0011|  2 | 00FF0000 | 15.06.2012 |  10 | 0 |  10 | models.nt |"));
    CHECK(lines.ends_with("| Example driver\n$0022|'Lost'\n}manager_print[2]\n\n"));

    devices = plain;
    devices.push_back(sound);
    rescan(this, devices, {soundpack});
    lines = logcapture_take(&log);
    // A deleted row is logged with its number in the old list, so $0011 stands for Sound as well
    // as for Net.
    CHECK(contains(lines, "\nAdded   $0011||Sound|0|\n  2 | 00FF0000 |"));
    CHECK(contains(lines, "\nDeleted $0011||Net|0|\n  2 | 00FF0000 |"));
    CHECK(contains(lines, "\nDeleted $0022||Lost|DeviceInfo\n"));
    CHECK_FALSE(contains(lines, "Plain"));
}
