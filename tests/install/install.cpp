#include "install/install.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/guard.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "foundation/thread.h"
#include "install/archiver.h"
#include "install/ondisk.h"
#include "manager/carryover.h"
#include "manager/selection.h"
#include "staging.h"
#include "support/fakenewdev.h"
#include "support/logcapture.h"
#include "support/realdevice.h"
#include "support/workspace.h"
#include "support/world.h"
#include "vault/langkeys.h"

#include <doctest/doctest.h>

constexpr uint32_t ONE_FAILED = 0x10000;
constexpr uint32_t REBOOT = 0x40000000;
constexpr uint32_t ANY_FAILED = 0x80000000;

/// The driver of the device that is named by one letter.
static testinf_t inf_for(char device, const std::string &folder, const std::string &name = "driver.inf")
{
    return {.ids = {std::string("test\\dev_") + device}, .folder = folder, .name = name};
}

static testpack_t loose_pack(const std::vector<testinf_t> &infs)
{
    return {.name = UNPACKED_NAME, .infs = infs, .loose = true};
}

static testcomputer_t computer_with(std::wstring_view devices)
{
    testcomputer_t computer;
    for (const wchar_t letter : devices) {
        computer.devices.push_back({.name = {letter},
                                    .hardwareids = {std::wstring(L"TEST\\DEV_") + letter},
                                    .problem = PROBLEM_NODRIVER});
    }
    return computer;
}

static void pack_write(const testpack_t &pack, std::map<std::wstring, std::string> files = {})
{
    for (const testinf_t &inf : pack.infs)
        files[text_widen(inf.folder + inf.name)] = testinf_text(inf);
    mkdir_r(drp_dir);
    if (!pack.loose) {
        stage_archive(path_join(drp_dir, pack.name), files);
        return;
    }
    for (const auto &[name, content] : files)
        write_file(path_join(drp_dir, name), content);
}

/// A list in which every device has its driver checked, with the packs on disk and a TEMP of its own.
struct installbed_t {
    installbed_t(std::wstring_view devices, const std::vector<testpack_t> &packs)
        : world(computer_with(devices), packs)
    {
        fakenewdev_begin();
        for (const testpack_t &pack : packs)
            pack_write(pack);
        manager_selectall(manager_cur);
        set_rstpnt(manager_cur, false);
    }
    ~installbed_t()
    {
        fakenewdev_hold(32, 0, false);
        install_shutdown();
    }

    workspace_t workspace;
    stagedvariable_t temp{L"TEMP", workspace.path};
    logcapture_t log;
    world_t world;
};

static void run_await()
{
    REQUIRE(wait_until([] { return install_state == INSTALL_IDLE || install_state == INSTALL_FINISHED; }));
    install_shutdown();
}

static void run_whole(uint32_t mode = INSTALLMODE_INSTALL, const std::wstring &destination = {})
{
    REQUIRE(install_start(mode, destination));
    run_await();
}

/// Starts a run and returns while it is installing its first driver, which it does until run_release.
static void run_holdfirst()
{
    fakenewdev_hold(32, 0, true);
    REQUIRE(install_start(INSTALLMODE_INSTALL));
    REQUIRE(wait_until([] { return !fakenewdev_call(32, 0).empty(); }));
}

static void run_release()
{
    fakenewdev_hold(32, 0, false);
    run_await();
}

static const drvitem_t *overall_row()
{
    return &manager_cur->items[FIXEDITEM_INSTALL];
}

TEST_CASE("rows of one archive and a loose row are installed in one run, each with its own result")
{
    installbed_t bed(L"ABCD",
                     {loose_pack({inf_for('D', "usb\\")}),
                      {L"not unpacked.7z",
                       {inf_for('A', "net\\"), inf_for('B', "sound\\"), inf_for('C', "net\\", "c.inf")}}});
    fakenewdev_answer(32, 1, {.installed = false, .error = ERROR_ACCESS_DENIED});
    fakenewdev_answer(32, 2, {.restart = true});
    run_whole();

    CHECK(world_row(L"A")->status == STR_INST_OK);
    CHECK(world_row(L"B")->status == STR_INST_FAILED);
    CHECK(world_row(L"B")->error == ERROR_ACCESS_DENIED);
    CHECK(world_row(L"C")->status == STR_INST_REBOOT);
    CHECK(world_row(L"D")->status == STR_INST_OK);
    CHECK(overall_row()->status == STR_INST_COMPLITED_RB);
    CHECK(manager_countpending(manager_cur) == 0);
    CHECK(exitcode == ANY_FAILED + REBOOT + ONE_FAILED + 3);
    CHECK(install_state == INSTALL_FINISHED);

    const std::string here = text_narrow(bed.workspace.path);
    CHECK(fakenewdev_call(32, 1) == "TEST\\DEV_B|" + here + "\\QVR\\sound\\driver.inf");
    CHECK(fakenewdev_call(32, 3) == "TEST\\DEV_D|" + here + "\\drivers\\usb\\driver.inf");
    const std::string log = logcapture_take(&bed.log);
    CHECK(contains(log, "Extracting via 'app x -y \"drivers\\not unpacked.7z\" -o\"" + here +
                            "\\QVR\" \"net\\\" \"sound\\\"'\n"));
    CHECK(count_of(log, "Extracting via") == 1);
    CHECK(count_of(log, "Already unpacked(") == 2);
    CHECK(contains(log, "Unpacked 'drivers'\n"));
    CHECK_FALSE(path_exists(L"QVR"));
    CHECK(path_exists(L"drivers\\usb\\driver.inf"));
}

TEST_CASE("neither a leftover nor another pack's folder of the same name is taken for a row's driver")
{
    const testinf_t a = inf_for('A', "net\\"), b = inf_for('B', "NET\\"), c = inf_for('C', "");
    const testinf_t d = inf_for('D', "net\\", "d.inf");
    const installbed_t bed(L"ABCD", {{L"1.7z", {a, d}}, {L"2.7z", {b, c}}});
    pack_write({L"2.7z", {b, c}}, {{L"net\\d.inf", "another driver"}});
    write_file(L"QVR\\net\\driver.inf", "a leftover");

    // D comes from the first pack, but only after the second has been extracted over it.
    world_row(L"D")->checked = false;
    fakenewdev_hold(32, 2, true);
    const scopeguard_t release([] { fakenewdev_hold(32, 2, false); });
    REQUIRE(install_start(INSTALLMODE_INSTALL));
    REQUIRE(wait_until([] { return !fakenewdev_call(32, 2).empty(); }));
    {
        const lockguard_t guard(&sync);
        manager_toggle(manager_cur, world_findrow(L"D"));
    }
    fakenewdev_hold(32, 2, false);
    run_await();

    for (int call = 0; call < 4; call++) {
        const std::string hwid = fakenewdev_call(32, call).substr(0, a.ids[0].size());
        CHECK(text_contains_nocase(text_widen(fakenewdev_inf(32, call)), text_widen(hwid)));
    }
    CHECK(exitcode == 4);
}

TEST_CASE("a folder that came out of its archive incomplete is not taken as unpacked by the next row")
{
    const testinf_t a = inf_for('A', "net\\", "a.inf"), b = inf_for('B', "net\\", "b.inf");
    installbed_t bed(L"AB", {{L"1.7z", {a, b}}});
    // Stored as they are, so that the bytes of the driver's binary can be damaged and the INFs left whole.
    const std::string binary(4096, 'Z');
    stage_archive(
        L"drivers\\1.7z",
        {{L"net\\a.inf", testinf_text(a)}, {L"net\\b.inf", testinf_text(b)}, {L"net\\a.sys", binary}},
        {L"-m0=Copy"});
    std::string archive = read_file(L"drivers\\1.7z");
    archive[archive.find(binary) + binary.size() / 2] = 'X';
    write_file(L"drivers\\1.7z", archive);
    run_whole();

    for (const wchar_t *device : {L"A", L"B"}) {
        CHECK(world_row(device)->status == STR_EXTR_FAILED);
        CHECK(world_row(device)->error == ARCHIVER_FATAL);
    }
    CHECK_FALSE(path_exists(L"QVR"));
    CHECK(fakenewdev_call(32, 0).empty());
    CHECK(count_of(logcapture_take(&bed.log), "Extracting via") == 2);
    CHECK(exitcode == ANY_FAILED + 2 * ONE_FAILED);
}

TEST_CASE("a damaged archive, or one that lacks the INF, fails its row and the run goes on")
{
    const installbed_t bed(L"ABC", {{L"1.7z", {inf_for('A', "a\\")}},
                                    {L"2.7z", {inf_for('B', "b\\")}},
                                    {L"3.7z", {inf_for('C', "c\\")}}});
    std::string damaged = read_file(L"drivers\\1.7z");
    damaged[100] ^= 0x55;
    write_file(L"drivers\\1.7z", damaged);
    pack_write({L"2.7z", {inf_for('B', "moved\\")}});
    write_file(L"QVR\\b\\driver.inf", "a leftover");
    run_whole();

    for (const wchar_t *device : {L"A", L"B"}) {
        CHECK(world_row(device)->status == STR_EXTR_FAILED);
        CHECK(world_row(device)->error == ARCHIVER_FATAL);
    }
    CHECK(world_row(L"C")->status == STR_INST_OK);
    CHECK(fakenewdev_call(32, 1).empty());
    CHECK(exitcode == ANY_FAILED + 2 * ONE_FAILED + 1);
}

TEST_CASE("a medium that is pulled out is waited for")
{
    installbed_t bed(L"A", {{L"1.7z", {inf_for('A', "a\\")}}});
    REQUIRE(MoveFileW(L"drivers", L"away"));
    REQUIRE(install_start(INSTALLMODE_INSTALL));
    std::string log;
    REQUIRE(wait_until([&] { return contains(log += logcapture_take(&bed.log), "to become available.."); }));
    REQUIRE(MoveFileW(L"away", L"drivers"));
    run_await();
    CHECK(exitcode == 1);
}

TEST_CASE("calling off an extraction installs nothing of it")
{
    const testpack_t large = {L"1.7z", {inf_for('A', "a\\", "0.inf")}};
    installbed_t bed(L"AB", {large, {L"2.7z", {inf_for('B', "b\\")}}});
    std::map<std::wstring, std::string> filler;
    for (int i = 0; i < 500; i++)
        filler[text_format(L"a\\file%03d", i)] = "filler";
    pack_write(large, filler);

    // The archiver reports after every file, and cannot while the lock is held.
    const auto midway = [](const std::function<void()> &action) {
        REQUIRE(install_start(INSTALLMODE_INSTALL));
        for (const DWORD start = GetTickCount(); GetTickCount() - start < PROGRAM_DEADLINE_MS;) {
            const lockguard_t guard(&sync);
            install_itemprogress(manager_cur);
            if (world_row(L"A")->progress > 0) {
                action();
                break;
            }
        }
        run_await();
    };

    SUBCASE("a stop ends the run")
    {
        flags |= FLAG_AUTOINSTALL;
        midway(install_stop);
        CHECK(install_state == INSTALL_IDLE);
        CHECK(overall_row()->status == STR_INST_STOPPING);
        CHECK_FALSE((flags & FLAG_AUTOINSTALL));
        CHECK(fakenewdev_call(32, 0).empty());
        CHECK(exitcode == 0);
    }
    SUBCASE("unchecking the row leaves the others to go on")
    {
        midway([] { manager_toggle(manager_cur, world_findrow(L"A")); });
        CHECK(world_row(L"B")->status == STR_INST_OK);
        CHECK(exitcode == 1);
    }
    CHECK(contains(logcapture_take(&bed.log), "Ret 255\n"));
    CHECK(world_row(L"A")->status == STR_INST_STOPPING);
    CHECK(manager_countpending(manager_cur) == 0);
    CHECK_FALSE(path_exists(L"QVR"));
}

static unsigned __stdcall thread_shutdown(void * /*argument*/)
{
    install_shutdown();
    return 0;
}

TEST_CASE("a run shows its progress and admits no second one; shutting down lets its driver finish")
{
    const installbed_t bed(L"AB", {{L"1.7z", {inf_for('A', "a\\"), inf_for('B', "b\\")}}});
    fakenewdev_answer(32, 0, {.restart = true});
    fakenewdev_hold(32, 0, true);
    REQUIRE(install_start(INSTALLMODE_INSTALL));
    // Before its thread has got anywhere.
    CHECK_FALSE(install_start(INSTALLMODE_INSTALL));
    REQUIRE(wait_until([] { return !fakenewdev_call(32, 0).empty(); }));
    CHECK_FALSE(install_start(INSTALLMODE_INSTALL));
    {
        const lockguard_t guard(&sync);
        install_itemprogress(manager_cur);
        install_totalprogress(manager_cur);
        CHECK(world_row(L"A")->status == STR_INST_INSTALL);
        CHECK(world_row(L"A")->progress == 900);
        CHECK(overall_row()->progress == 450);
        CHECK(overall_row()->total == 2);
    }

    HANDLE shutdown = thread_start(thread_shutdown, nullptr);
    REQUIRE(wait_until([] { return install_state == INSTALL_STOPPING; }));
    CHECK(WaitForSingleObject(shutdown, 0) == WAIT_TIMEOUT);
    fakenewdev_hold(32, 0, false);
    thread_join(shutdown, L"test", L"shutdown");

    CHECK(install_state == INSTALL_IDLE);
    CHECK(world_row(L"A")->status == STR_INST_STOPPING);
    CHECK(world_row(L"B")->status == 0);
    CHECK(exitcode == REBOOT + 1);
}

TEST_CASE("a result follows its row into a new list, and is counted even when the row is gone")
{
    const std::vector<testpack_t> packs = {
        {L"1.7z", {inf_for('A', "a\\"), inf_for('B', "b\\"), inf_for('C', "c\\")}}};
    for (const std::wstring devices : {L"BCA", L"CB"}) {
        testbundle_t next(computer_with(devices), packs);
        installbed_t bed(L"AB", packs);
        fakenewdev_answer(32, 0, {.installed = false, .error = ERROR_ACCESS_DENIED});
        run_holdfirst();
        {
            const lockguard_t guard(&sync);
            manager_switch(&next.matcher);
            collection_clear(&bed.world.bundle.collection);
        }
        run_release();

        if (devices.ends_with(L'A'))
            CHECK(world_row(L"A")->status == STR_INST_FAILED);
        CHECK(world_row(L"B")->status == STR_INST_OK);
        CHECK(world_row(L"C")->status == 0);
        CHECK(exitcode == ANY_FAILED + ONE_FAILED + 1);
    }
}

TEST_CASE("a later run of an unattended installation does not hide the failure of an earlier one")
{
    const installbed_t bed(L"AB", {{L"1.7z", {inf_for('A', "a\\"), inf_for('B', "b\\")}}});
    flags |= FLAG_AUTOINSTALL;
    fakenewdev_answer(32, 0, {.installed = false, .error = ERROR_ACCESS_DENIED});
    world_row(L"B")->checked = false;
    run_whole();
    manager_selectall(manager_cur);
    set_rstpnt(manager_cur, false);
    run_whole();
    CHECK(exitcode == ANY_FAILED + ONE_FAILED + 1);
}

TEST_CASE("the exit code has its top bit for any failure, and holds each count to its byte")
{
    const struct {
        uint32_t installed, failed;
        bool restart;
        uint32_t exitcode;
    } cases[] = {
        {0, 0, false, 0},
        {5, 1, true, 0xC0010005},
        {3, 0, true, 0x40000003},
        {0, 2, false, 0x80020000},
        {255, 255, false, 0x80FF00FF},
        {256, 0, false, 0x000000FF},
        {1000, 300, true, 0xC0FF00FF},
    };
    for (const auto &[installed, failed, restart, code] : cases) {
        INFO(installed, " installed, ", failed, " failed");
        CHECK(install_exitcode(installed, failed, restart) == code);
    }
}

TEST_CASE("the user's extraction folder keeps what it held, and everything when asked")
{
    const installbed_t bed(
        L"AB", {loose_pack({inf_for('B', "net\\", "b.inf")}), {L"1.7z", {inf_for('A', "net\\")}}});
    extractdir = L"drivers\\";
    flags |= FLAG_EXTRACTDIR;
    bool keep = false;
    SUBCASE("cleaned") {}
    SUBCASE("kept")
    {
        keep = true;
    }
    flags_set(FLAG_KEEPTEMPFILES, keep);
    run_whole();

    CHECK(exitcode == 2);
    CHECK(path_exists(L"drivers\\1.7z"));
    CHECK(path_exists(L"drivers\\net\\b.inf"));
    CHECK(path_exists(L"drivers\\net\\driver.inf") == keep);
    CHECK(path_exists(L"drivers\\install64.exe") == keep);
}

TEST_CASE("a loose driver that an archive is extracted over is installed, and left, as it was")
{
    const testinf_t a = inf_for('A', "net\\"), b = inf_for('B', "net\\"), c = inf_for('C', "net\\", "c.inf");
    for (const bool keep : {false, true}) {
        const installbed_t bed(L"ABC", {loose_pack({b}), {L"1.7z", {a, c}}});
        pack_write({L"1.7z", {a, c}}, {{L"net\\driver.sys", "packed"}});
        write_file(L"drivers\\net\\driver.sys", "loose");
        extractdir = L"drivers";
        flags |= FLAG_EXTRACTDIR;
        flags_set(FLAG_KEEPTEMPFILES, keep);
        run_whole();

        CHECK(exitcode == 3);
        CHECK(fakenewdev_inf(32, 0) == testinf_text(a));
        CHECK(fakenewdev_inf(32, 2) == testinf_text(b));
        CHECK(read_file(L"drivers\\net\\driver.inf") == testinf_text(b));
        CHECK(read_file(L"drivers\\net\\driver.sys") == "loose");
        CHECK(folder_list(L"drivers\\net").size() == (keep ? 3 : 2));
    }
}

TEST_CASE("a folder of the user's whose short name an archive uses is not taken for the archive's, once a "
          "loose driver has put it back")
{
    // The short name that the folder gets where it stands alone.
    std::wstring alias;
    {
        const workspace_t elsewhere;
        mkdir_r(L"longfoldername");
        wchar_t shortname[MAX_PATH] = L"";
        REQUIRE(GetShortPathNameW(L"longfoldername", shortname, MAX_PATH));
        alias = shortname;
    }
    REQUIRE(alias != L"longfoldername");
    const std::string folder = text_narrow(alias) + "\\";
    const testinf_t a = inf_for('A', folder), c = inf_for('C', folder, "c.inf"),
                    loose = inf_for('B', "loose\\");
    testinf_t packed = inf_for('B', "other\\");
    packed.date = "06/15/2013";
    const installbed_t bed(L"ABC", {loose_pack({loose}), {L"1.7z", {a, packed, c}}});
    write_file(L"drivers\\longfoldername\\c.inf", "the user's INF");
    // B's loose driver, below the one that the archive has for it, is installed between A and C.
    manager_toggle(manager_cur, world_findrow(L"B", 1));
    manager_filter(manager_cur, FILTER_DEFAULT);
    extractdir = L"drivers";
    flags |= FLAG_EXTRACTDIR;
    run_whole();

    CHECK(exitcode == 3);
    CHECK(fakenewdev_inf(32, 1) == testinf_text(loose));
    CHECK(fakenewdev_inf(32, 2) == testinf_text(c));
    CHECK(read_file(L"drivers\\longfoldername\\c.inf") == "the user's INF");
}

TEST_CASE("files that are to be kept stay, but none in the place of one that was there")
{
    const installbed_t bed(L"A", {{L"1.7z", {inf_for('A', "net\\")}}});
    pack_write({L"1.7z", {inf_for('A', "net\\")}}, {{L"net\\driver.sys", "packed"}});
    write_file(L"QVR\\net\\driver.inf", "mine");
    flags |= FLAG_KEEPTEMPFILES;
    run_whole();
    CHECK(exitcode == 1);
    CHECK(fakenewdev_inf(32, 0) == testinf_text(inf_for('A', "")));
    CHECK(read_file(L"QVR\\net\\driver.inf") == "mine");
    CHECK(read_file(L"QVR\\net\\driver.sys") == "packed");
    CHECK(folder_list(L"QVR\\net").size() == 2);
}

TEST_CASE("extracting writes the folders of archives and of loose drivers, and installs nothing")
{
    const installbed_t bed(L"AB", {loose_pack({inf_for('B', "\\")}), {L"1.7z", {inf_for('A', "net\\")}}});
    write_file(L"drivers\\files\\b.sys", "loose");
    std::wstring destination;
    SUBCASE("elsewhere")
    {
        destination = L"out";
    }
    SUBCASE("among the loose files")
    {
        destination = L"drivers\\out";
    }
    SUBCASE("onto the driverpack folder itself")
    {
        destination = L".";
    }
    SUBCASE("beyond MAX_PATH")
    {
        destination = std::wstring(240, L'd');
    }
    run_whole(INSTALLMODE_EXTRACT, destination);

    const std::wstring folder = path_verbatim(path_absolute(destination)) + L"\\drivers\\";
    CHECK(read_file(folder + L"net\\driver.inf") == testinf_text(inf_for('A', "")));
    CHECK(read_file(folder + L"driver.inf") == testinf_text(inf_for('B', "")));
    CHECK(read_file(folder + L"files\\b.sys") == "loose");
    CHECK(path_exists(folder + L"1.7z") == (destination == L"."));
    CHECK_FALSE(path_exists(folder + L"out"));
    CHECK(fakenewdev_call(32, 0).empty());
    CHECK_FALSE(overall_row()->visible);
    CHECK(exitcode == 0);

    // The next installation extracts and cleans where it always does.
    install_state = INSTALL_IDLE;
    manager_toggle(manager_cur, world_findrow(L"A"));
    run_whole();
    CHECK(contains(fakenewdev_call(32, 0), "\\QVR\\net\\driver.inf"));
    CHECK(path_exists(folder + L"net\\driver.inf"));
}

TEST_CASE("what could not be extracted stays in the list")
{
    const testpack_t pack = {L"1.7z", {inf_for('A', "net\\"), inf_for('C', "snd\\"), inf_for('D', "vid\\")}};
    installbed_t bed(L"ABCD", {loose_pack({inf_for('B', "usb\\")}), pack});
    pack_write(pack, {{L"net\\driver.sys", "packed"}, {L"snd\\driver.sys", "packed"}});
    write_file(L"out\\drivers\\usb", "a file in the folder's way");
    // A file of the same name is written over, read-only or not, but a folder is never replaced by a file,
    // empty or not, nor a file by a folder.
    mkdir_r(L"out\\drivers\\net\\driver.sys");
    write_file(L"out\\drivers\\snd\\driver.sys", "the user's");
    REQUIRE(SetFileAttributesW(L"out\\drivers\\snd\\driver.sys", FILE_ATTRIBUTE_READONLY));
    write_file(L"out\\drivers\\vid", "the user's");
    run_whole(INSTALLMODE_EXTRACT, L"out");
    CHECK(world_row(L"A")->status == STR_EXTR_FAILED);
    CHECK(folder_exists(L"out\\drivers\\net\\driver.sys"));
    CHECK(world_row(L"B")->status == STR_EXTR_FAILED);
    CHECK(world_row(L"C")->status == STR_EXTR_OK);
    CHECK(read_file(L"out\\drivers\\snd\\driver.sys") == "packed");
    CHECK(world_row(L"D")->status == STR_EXTR_FAILED);
    CHECK(read_file(L"out\\drivers\\vid") == "the user's");
    // Each run of the archiver takes the folders of the rows from there on. What D's folder cannot take does
    // not fail C's, which is extracted again alone, but A's own failure is not repeated.
    CHECK(count_of(logcapture_take(&bed.log), "Extracting via '") == 4);
    // Only installations count.
    CHECK(exitcode == 0);
}

TEST_CASE("a dry run reports a restore point and a driver, and makes neither")
{
    installbed_t bed(L"A", {{L"1.7z", {inf_for('A', "a\\")}}});
    flags |= FLAG_DISABLEINSTALL;
    set_rstpnt(manager_cur, true);
    run_whole();

    const drvitem_t *restorepoint = &manager_cur->items[FIXEDITEM_RESTOREPOINT];
    CHECK(restorepoint->status == STR_REST_CREATED);
    CHECK_FALSE(restorepoint->checked);
    CHECK(contains(logcapture_take(&bed.log), "rt rest point{ 1(0)\n"));
    CHECK(world_row(L"A")->status == STR_INST_REBOOT);
    CHECK(fakenewdev_call(32, 0).empty());
}

TEST_CASE("the restore point is made by the system's library, not by one that lies beside the program")
{
    const workspace_t workspace;
    const realdevice_t device({.name = L"Sound", .hardwareids = {L"EXAMPLE\\SOUND_0001"}});
    REQUIRE(device.added);
    copy_fixturepack(L"sound.7z");
    const launch_t launch = fakenewdev_launch();
    write_file(L"program\\SrClient.dll", read_file(built_path(L"tests/newdev32/newdev.dll")));

    const outcome_t outcome = program_run({L"-autoinstall", L"-nogui", L"-noslowsysinfo"}, launch);
    CHECK(outcome.exitcode == 1);
    CHECK(contains(outcome.log, "rt rest point{ "));
    CHECK_FALSE(path_exists(L"newdev\\restorepoint"));
}
