// Installing without a user, from the scan to the exit code, on devices that really exist.

#include "foundation/folder.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "support/drive.h"
#include "support/fakenewdev.h"
#include "support/infs.h"
#include "support/logcapture.h"
#include "support/program.h"
#include "support/realdevice.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

static void copy_loosedriver(const std::wstring &fixture, const std::wstring &folder)
{
    for (const folderentry_t &entry : folder_list(fixture_path(fixture)))
        write_file(folder + L'\\' + entry.name, read_file(fixture_path(fixture + L'/' + entry.name)));
}

struct unattendedbed_t {
    unattendedbed_t() { REQUIRE((bridge.added && reader.added && sound.added)); }

    workspace_t workspace;
    realdevice_t bridge{{.name = L"Bridge", .hardwareids = {L"EXAMPLE\\BRIDGE_0001"}}};
    realdevice_t reader{{.name = L"Reader", .hardwareids = {L"EXAMPLE\\READER_0001"}}};
    realdevice_t sound{{.name = L"Sound", .hardwareids = {L"EXAMPLE\\SOUND_0001"}}};
    launch_t launch = {.environment = {{L"TEMP", workspace.path}}};
};

static std::wstring installed_version(const realdevice_t &device)
{
    return realdevice_getdrivervalue(device.instance, L"ExampleVersion");
}

TEST_CASE_FIXTURE(unattendedbed_t,
                  "-autoinstall installs from an archive and from loose files, and lists the IDs")
{
    copy_fixturepack(L"system.7z");
    copy_loosedriver(L"packs/sound/example/sound", L"drivers\\sound");
    const outcome_t outcome =
        program_run({L"-autoinstall", L"-nogui", L"-save-installed-id:ids\\list.txt"}, launch);

    CHECK(outcome.exitcode == 3);
    CHECK(installed_version(bridge) == L"4.0.1.0");
    CHECK(installed_version(reader) == L"1.5.0.0");
    CHECK(installed_version(sound) == L"3.2.0.0");
    CHECK(contains(outcome.log, "rt rest point{ "));
    CHECK(contains(outcome.log, "Autoinstall rescan: 0 found\n"));
    CHECK_FALSE(path_exists(L"QVR"));
    CHECK(program_run({L"-HWIDInstalled:EXAMPLE\\READER_0001=ids\\list.txt"}).exitcode == 1);
}

TEST_CASE_FIXTURE(unattendedbed_t,
                  "-PATH installs from that folder alone, without a restore point or saved settings")
{
    copy_fixturepack(L"system.7z");
    copy_loosedriver(L"packs/sound/example/sound", L"given");
    const outcome_t outcome = program_run({L"-PATH", L"given"}, launch);

    CHECK(outcome.exitcode == 1);
    CHECK(installed_version(sound) == L"3.2.0.0");
    CHECK(installed_version(bridge).empty());
    CHECK_FALSE(contains(outcome.log, "rt rest point{ "));
    CHECK_FALSE(path_exists(L"settings.cfg"));
    CHECK(path_exists(L"given\\exsound.inf"));
}

TEST_CASE_FIXTURE(unattendedbed_t, "a driver that fails is tried once, and shows in the exit code")
{
    copy_fixturepack(L"system.7z");
    launch = fakenewdev_launch();
    fakenewdev_answer(32, 0, {.installed = false, .error = ERROR_ACCESS_DENIED});
    CHECK(program_run({L"-autoinstall", L"-nogui", L"-norestorepnt"}, launch).exitcode == 0x80010001);
    CHECK(fakenewdev_call(32, 2).empty());
}

TEST_CASE_FIXTURE(unattendedbed_t,
                  "an archive damaged since it was indexed fails its drivers, and is left as it is")
{
    copy_fixturepack(L"system.7z");
    copy_loosedriver(L"packs/sound/example/sound", L"drivers\\sound");
    REQUIRE(program_run({L"-nogui"}, launch).exitcode == 0);
    std::string bytes = read_file(L"drivers\\system.7z");
    SUBCASE("cut")
    {
        bytes.resize(bytes.size() / 2);
    }
    SUBCASE("scratched")
    {
        bytes.replace(40, 16, 16, 'x');
    }
    write_file(L"drivers\\system.7z", bytes);

    const outcome_t outcome = program_run({L"-autoinstall", L"-nogui", L"-norestorepnt"}, launch);
    CHECK_MESSAGE(outcome.exitcode == 0x80020001, outcome.log);
    CHECK_FALSE(contains(outcome.log, "Indexing "));
    CHECK_FALSE(contains(outcome.log, "stands in the way"));
    CHECK(installed_version(bridge).empty());
    CHECK(installed_version(reader).empty());
    CHECK(installed_version(sound) == L"3.2.0.0");
    CHECK(read_file(L"drivers\\system.7z") == bytes);
}

TEST_CASE_FIXTURE(unattendedbed_t, "a stick and a temporary folder with blanks and foreign letters install")
{
    const std::wstring home = L"st\u00efck \u0434\u0438\u0441\u043a \u4e00";
    const std::wstring temp = workspace.path + L"\\t\u00e9mp \u0436";
    mkdir_r(temp);
    write_file(home + L"\\kfw.exe", read_file(built_path(L"dist/kfw.exe")));
    copy_fixturepack(L"system.7z", home + L"\\drivers\\\u0441\u0438\u0441\u0442\u0435\u043c\u0430 1");
    copy_loosedriver(L"packs/sound/example/sound", home + L"\\drivers\\caf\u00e9 x");
    REQUIRE(SetCurrentDirectoryW(home.c_str()));

    const outcome_t outcome = program_run({L"-autoinstall", L"-nogui", L"-norestorepnt"},
                                          {.environment = {{L"TEMP", temp}}, .executable = L"kfw.exe"});
    CHECK_MESSAGE(outcome.exitcode == 3, outcome.log);
    CHECK(installed_version(bridge) == L"4.0.1.0");
    CHECK(installed_version(reader) == L"1.5.0.0");
    CHECK(installed_version(sound) == L"3.2.0.0");
    CHECK(list_folder(temp).empty());
}

// No ANSI code page holds Devanagari.
TEST_CASE_FIXTURE(unattendedbed_t, "a driver whose path the code page cannot hold is left out, not installed")
{
    copy_fixturepack(L"system.7z");
    copy_loosedriver(L"packs/sound/example/sound", L"drivers\\\u0915 x");
    copy_loosedriver(L"packs/sound/example/sound", L"packed\\\u0915");
    REQUIRE(program_run({L"-7z", L"a", L"drivers\\sound.7z", L".\\packed\\*"}).exitcode == 0);

    const outcome_t outcome = program_run({L"-autoinstall", L"-nogui", L"-norestorepnt"}, launch);
    CHECK_MESSAGE(outcome.exitcode == 2, outcome.log);
    CHECK(installed_version(sound).empty());
    CHECK(contains(outcome.log, "ERROR in collection_scanfolder(): skipped "));
    CHECK(contains(outcome.log, "ERROR in driverpack_index7z(): skipped "));
    CHECK(installed_version(bridge) == L"4.0.1.0");
}

TEST_CASE_FIXTURE(unattendedbed_t, "an extraction folder that cannot be made fails every driver")
{
    copy_fixturepack(L"system.7z");
    write_file(L"mine", "mine");
    const outcome_t outcome =
        program_run({L"-autoinstall", L"-nogui", L"-norestorepnt", L"-extractdir:mine\\x"}, launch);
    CHECK_MESSAGE(outcome.exitcode == 0x80020000, outcome.log);
    CHECK(contains(outcome.log, "ERROR in unpack_archive(): a file stands in the way of 'mine\\x'\n"));
    CHECK(installed_version(bridge).empty());
    CHECK(installed_version(reader).empty());
    CHECK(read_file(L"mine") == "mine");
}

TEST_CASE_FIXTURE(unattendedbed_t,
                  "a file of the user's named QVR in TEMP outlasts an installation and -install")
{
    copy_fixturepack(L"system.7z");
    write_file(L"QVR", "mine");
    const struct {
        std::vector<std::wstring> arguments;
        uint32_t exitcode;
        const char *said;
    } runs[] = {
        {{L"-autoinstall", L"-nogui", L"-norestorepnt"}, 0x80020000, "a file stands in the way of "},
        {{L"-install", L"EXAMPLE\\BRIDGE_0001", fixture_path(L"packs/system/example/bridge/exbridge.inf")},
         1,
         "Failed to create "},
    };
    for (const auto &[arguments, exitcode, said] : runs) {
        INFO(text_narrow(arguments.front()));
        const outcome_t outcome = program_run(arguments, launch);
        CHECK(outcome.exitcode == exitcode);
        const std::string told = outcome.output + outcome.log;
        CHECK_MESSAGE(contains(told, said), told);
        CHECK(read_file(L"QVR") == "mine");
    }
}

TEST_CASE_FIXTURE(unattendedbed_t,
                  "a program in TEMP's QVR, with its drivers elsewhere, keeps what lies beside it")
{
    copy_fixturepack(L"system.7z");
    write_file(L"QVR\\kfw.exe", read_file(built_path(L"dist/kfw.exe")));
    write_file(L"QVR\\notes.txt", "mine");
    std::wstring home = L"QVR";
    std::vector<std::wstring> left = {L"indexes", L"kfw.exe", L"logs", L"notes.txt", L"settings.cfg"};
    SUBCASE("started in that folder") {}
    SUBCASE("started elsewhere")
    {
        home = L"stick";
        left = {L"kfw.exe", L"notes.txt"};
    }
    mkdir_r(home);
    REQUIRE(SetCurrentDirectoryW(home.c_str()));

    launch.executable = workspace.path + L"\\QVR\\kfw.exe";
    const outcome_t outcome = program_run(
        {L"-autoinstall", L"-nogui", L"-norestorepnt", L"-drp_dir:" + workspace.path + L"\\drivers"}, launch);
    CHECK_MESSAGE(outcome.exitcode == 2, outcome.log);
    CHECK(installed_version(bridge) == L"4.0.1.0");
    CHECK(list_folder(workspace.path + L"\\QVR") == left);
    CHECK(read_file(workspace.path + L"\\QVR\\notes.txt") == "mine");
}

TEST_CASE_FIXTURE(unattendedbed_t, "TEMP's QVR keeps what was in it, by whatever path the run names it")
{
    const std::wstring ours = workspace.path + L"\\QVR";
    const std::wstring spelt_elsewhere = drive_hostspelling(ours);
    std::vector<std::wstring> arguments = {L"-autoinstall", L"-nogui", L"-norestorepnt"};
    std::vector<std::wstring> kept = {L"QVR\\notes.txt"};
    uint32_t exitcode = 2;
    write_file(L"QVR\\notes.txt", "mine");
    SUBCASE("its driverpacks named by another drive")
    {
        copy_fixturepack(L"system.7z", L"QVR\\mydrivers");
        arguments.push_back(L"-drp_dir:" + spelt_elsewhere + L"\\mydrivers");
        kept.push_back(L"QVR\\mydrivers\\system.7z");
    }
    SUBCASE("started from it, with a verbatim TEMP")
    {
        copy_fixturepack(L"system.7z", L"QVR\\drivers");
        write_file(L"QVR\\kfw.exe", read_file(built_path(L"dist/kfw.exe")));
        write_file(L"QVR\\tools\\QVR\\themes\\mine.txt", "mine");
        launch.environment[L"TEMP"] = L"\\\\?\\" + workspace.path;
        launch.executable = ours + L"\\kfw.exe";
        REQUIRE(SetCurrentDirectoryW(ours.c_str()));
        kept.insert(kept.end(),
                    {L"QVR\\kfw.exe", L"QVR\\drivers\\system.7z", L"QVR\\tools\\QVR\\themes\\mine.txt",
                     L"QVR\\settings.cfg", L"QVR\\indexes\\QVR\\system.bin"});
    }
    SUBCASE("the program in it, named by another drive")
    {
        copy_fixturepack(L"system.7z");
        write_file(L"QVR\\kfw.exe", read_file(built_path(L"dist/kfw.exe")));
        launch.executable = spelt_elsewhere + L"\\kfw.exe";
        arguments.push_back(L"-drp_dir:" + workspace.path + L"\\drivers");
        kept.push_back(L"QVR\\kfw.exe");
        mkdir_r(L"stick");
        REQUIRE(SetCurrentDirectoryW(L"stick"));
    }
    SUBCASE("-install of a driver in it, named by another drive")
    {
        for (const wchar_t *name : {L"exbridge.inf", L"exbridge.cat", L"exbridge.sys"}) {
            write_file(L"QVR\\mydrv\\" + std::wstring(name),
                       read_file(fixture_path(L"packs/system/example/bridge/" + std::wstring(name))));
            kept.push_back(L"QVR\\mydrv\\" + std::wstring(name));
        }
        arguments = {L"-install", L"EXAMPLE\\BRIDGE_0001", spelt_elsewhere + L"\\mydrv\\exbridge.inf"};
        exitcode = 1;
    }
    SUBCASE("a folder of the user's that is named QVR")
    {
        copy_fixturepack(L"system.7z");
        write_file(L"QVR\\letters\\one.txt", "mine");
        kept.push_back(L"QVR\\letters\\one.txt");
    }
    const outcome_t outcome = program_run(arguments, launch);
    REQUIRE(SetCurrentDirectoryW(workspace.path.c_str()));

    CHECK_MESSAGE(outcome.exitcode == exitcode, outcome.log, outcome.output);
    CHECK(installed_version(bridge) == L"4.0.1.0");
    for (const std::wstring &path : kept)
        CHECK_MESSAGE(path_exists(workspace.path + L'\\' + path), text_narrow(path));
    CHECK(read_file(L"QVR\\notes.txt") == "mine");
    CHECK_FALSE(path_exists(L"QVR\\example"));
    CHECK_FALSE(path_exists(L"QVR\\install64.exe"));
}

TEST_CASE_FIXTURE(unattendedbed_t,
                  "a drive's root as the extraction folder is joined to names with one backslash")
{
    copy_fixturepack(L"system.7z");
    mkdir_r(L"stick");
    const testdrive_t drive(L'U', DRIVE_FIXED, workspace.path + L"\\stick");
    REQUIRE(SetCurrentDirectoryW(workspace.path.c_str()));

    const outcome_t outcome =
        program_run({L"-autoinstall", L"-nogui", L"-norestorepnt", L"-extractdir:U:\\"}, launch);
    CHECK_MESSAGE(outcome.exitcode == 2, outcome.log);
    CHECK(contains(outcome.log, "Install32 'EXAMPLE\\BRIDGE_0001','U:\\example\\bridge\\exbridge.inf'\n"));
    CHECK(contains(outcome.log, "Created 'U:\\install64.exe'\n"));
    CHECK_FALSE(contains(outcome.log, "U:\\\\"));
    CHECK(list_folder(L"stick").empty());
}

/// A line for each driver that the run installed: its hardware ID, the last folder and the name of its INF.
static std::string installed_drivers()
{
    std::string installed;
    for (int call = 0; !fakenewdev_call(32, call).empty(); call++) {
        const std::string text = fakenewdev_call(32, call);
        const size_t folder = text.rfind('\\', text.rfind('\\') - 1);
        installed += text.substr(0, text.find('|') + 1) + text.substr(folder + 1) + "\n";
    }
    return installed;
}

// A snapshot of a computer with a touch screen whose only driver is made for Itanium, a touchpad whose only
// driver is for notebooks of one maker, a camera that works and whose newer driver is signed for Windows XP
// alone, a network adapter whose driver is current, with an older one in both archives, a sound card with
// a newer driver, and a scanner that lacks its driver, whose newer INF has only a section that no Windows of
// this kind takes ([NTx86]): every run installs the sound driver and the scanner's older one.
static void viewbed_lay()
{
    write_scannerdrivers();
    write_loosedriver({.ids = {"EXAMPLE\\TOUCH_0001"}, .folder = "touch\\", .decorations = {"NTia64"}});
    write_loosedriver({.ids = {"EXAMPLE\\PAD_0001"}, .folder = "Acer_nb\\Touchpad_Mouse\\"});
    write_loosedriver({.ids = {"EXAMPLE\\CAM_0001"}, .folder = "cam\\", .osattr = "2:5.1"});
    copy_fixturepack(L"sound.7z");
    copy_fixturepack(L"network.7z");
    for (const wchar_t *name : {L"exnet.inf", L"exnet.cat", L"exnet.sys"})
        write_file(std::wstring(L"older\\example\\net\\2009\\") + name,
                   read_file(fixture_path(std::wstring(L"packs/network/example/net/2009/") + name)));
    REQUIRE(program_run({L"-7z", L"a", L"drivers\\older.7z", L".\\older\\*"}).exitcode == 0);

    const auto device = [](const wchar_t *name, const wchar_t *id, testdriver_t driver = {}) {
        return testdevice_t{.name = name, .hardwareids = {id}, .driver = driver};
    };
    const testdriver_t current = {.version = {15, 6, 2012, 2, 1, 0, 0}};
    REQUIRE(testcomputer_savesnapshot({.devices = {device(L"Touch", L"EXAMPLE\\TOUCH_0001"),
                                                   device(L"Pad", L"EXAMPLE\\PAD_0001"),
                                                   device(L"Camera", L"EXAMPLE\\CAM_0001"),
                                                   device(L"Network", L"EXAMPLE\\NET_0001", current),
                                                   device(L"Sound", L"EXAMPLE\\SOUND_0001"),
                                                   {.name = L"Scanner",
                                                    .hardwareids = {L"EXAMPLE\\SCAN_0001"},
                                                    .problem = PROBLEM_NODRIVER}}},
                                      L"pc.snp"));
}

TEST_CASE("what only a view adds to the list is never installed by an unattended run")
{
    for (const uint32_t show :
         {uint32_t{FILTER_DEFAULT}, FILTER_DEFAULT | FILTER_SHOW_INVALID, FILTER_DEFAULT | FILTER_SHOW_DUP,
          (FILTER_DEFAULT | FILTER_SHOW_INVALID | FILTER_SHOW_DUP) & ~FILTER_SHOW_ONE}) {
        CAPTURE(show);
        const workspace_t workspace;
        viewbed_lay();
        const launch_t launch = fakenewdev_launch();
        const outcome_t outcome = program_run(
            {L"-autoinstall", L"-nogui", L"-ls:pc.snp", text_format(L"-filters:%u", show)}, launch);
        CHECK_MESSAGE(outcome.exitcode == 2, outcome.log);
        CHECK(installed_drivers() == "EXAMPLE\\SOUND_0001|sound\\exsound.inf\n"
                                     "EXAMPLE\\SCAN_0001|old\\example.inf\n");
    }
}

TEST_CASE("an unattended run that is shown only what \"Show invalid\" adds makes no restore point")
{
    const workspace_t workspace;
    write_loosedriver({.ids = {"EXAMPLE\\TOUCH_0001"}, .folder = "touch\\", .decorations = {"NTia64"}});
    const realdevice_t touch({.name = L"Touch", .hardwareids = {L"EXAMPLE\\TOUCH_0001"}});
    REQUIRE(touch.added);
    const outcome_t outcome = program_run(
        {L"-autoinstall", L"-nogui", text_format(L"-filters:%u", FILTER_DEFAULT | FILTER_SHOW_INVALID)},
        fakenewdev_launch());
    CHECK_MESSAGE(outcome.exitcode == 0, outcome.log);
    CHECK(contains(outcome.log, "Autoinstall rescan: 0 found\n"));
    CHECK_FALSE(contains(outcome.log, "rt rest point{ "));
}

TEST_CASE("a device that the user has disabled keeps its signed driver, and one that is broken does not")
{
    const struct {
        uint32_t problem;
        const char *installed;
    } cases[] = {
        {0, ""},
        {PROBLEM_DISABLED, ""},
        {PROBLEM_NODRIVER, "EXAMPLE\\CAM_0001|cam\\example.inf\n"},
    };
    for (const auto &[problem, installed] : cases) {
        CAPTURE(problem);
        const workspace_t workspace;
        // Newer, but unsigned, and so of a worse rank than the signed driver that it runs.
        write_loosedriver(
            {.ids = {"EXAMPLE\\CAM_0001"}, .folder = "cam\\", .date = "06/15/2014", .catalogkey = ""});
        REQUIRE(testcomputer_savesnapshot({.devices = {{.name = L"Camera",
                                                        .hardwareids = {L"EXAMPLE\\CAM_0001"},
                                                        .problem = problem,
                                                        .driver = testdriver_t{}}}},
                                          L"pc.snp"));
        const outcome_t outcome =
            program_run({L"-autoinstall", L"-nogui", L"-ls:pc.snp"}, fakenewdev_launch());
        CHECK_MESSAGE(outcome.exitcode == (*installed ? 1 : 0), outcome.log);
        CHECK(installed_drivers() == installed);
    }
}
