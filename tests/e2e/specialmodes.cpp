// The options that make a run do one small job, through the real executable.

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/resource.h"
#include "foundation/text.h"
#include "support/fakenewdev.h"
#include "support/logcapture.h"
#include "support/program.h"
#include "support/realdevice.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

TEST_CASE("-7z runs the archiver and ends with its exit code, before any log is opened")
{
    const workspace_t workspace;
    copy_fixturepack(L"sound.7z", L"my packs");
    const outcome_t extracted =
        program_run({L"-lang:a -7z b", L"-7z"}, {.typed = LR"(x  "my packs\sound.7z" -o"out\" "example\")"});
    CHECK(extracted.exitcode == 0);
    CHECK(contains(extracted.output, R"(Executing '7za x  "my packs\sound.7z" -o"out\" "example\"')"));
    CHECK(extracted.output.ends_with("Ret: 0\n"));
    CHECK_FALSE(contains(extracted.output, "Extracting archive"));
    CHECK(path_exists(L"out\\example\\sound\\exsound.sys"));

    write_file(L"damaged.7z", "7z, but no more");
    CHECK(program_run({L"-7z", L"x", L"damaged.7z"}).exitcode == 2);
    CHECK(program_run({L"-7z", L"nonsense"}).exitcode == 7);
    CHECK_FALSE(path_exists(L"logs"));
}

TEST_CASE(
    "-install really installs a driver, and takes its helper out of the default folder, not -extractdir")
{
    const workspace_t workspace;
    const realdevice_t device({.name = L"Bridge", .hardwareids = {L"EXAMPLE\\BRIDGE_0001"}});
    REQUIRE(device.added);
    write_file(L"QVR\\leftover", "");
    write_file(L"mine\\letter.txt", "");
    const outcome_t outcome =
        program_run({L"-extractdir:mine", L"-save-installed-id:%temp%\\ids.txt", L"-install",
                     L"EXAMPLE\\BRIDGE_0001", fixture_path(L"packs/system/example/bridge/exbridge.inf")},
                    {.environment = {{L"TEMP", workspace.path}}});
    CHECK(outcome.exitcode == 1);
    CHECK(realdevice_getdrivervalue(device.instance, L"ExampleVersion") == L"4.0.1.0");
    CHECK(list_folder(L"QVR") == std::vector<std::wstring>{L"leftover"});
    CHECK(folder_list(L"mine").size() == 1);
    CHECK(read_file(L"ids.txt").starts_with("EXAMPLE\\BRIDGE_0001"));
    CHECK_FALSE(path_exists(L"logs"));
}

TEST_CASE("-install ends with the result, and with the top bit when a restart is needed")
{
    const struct {
        newdevanswer_t answer;
        uint32_t exitcode;
    } cases[] = {
        {{.restart = true}, 0x80000001},
        {{.installed = false, .error = ERROR_FILE_NOT_FOUND}, ERROR_FILE_NOT_FOUND},
        {{.installed = false, .error = 1}, ERROR_GEN_FAILURE},
        {NEWDEV_IN_WOW64, 0x80000001},
    };
    for (const auto &[answer, exitcode] : cases) {
        const workspace_t workspace;
        const launch_t launch = fakenewdev_launch();
        fakenewdev_answer(32, 0, answer);
        fakenewdev_answer(64, 0, {.restart = true});
        const outcome_t outcome = program_run({L"-install", L"ID", L"a.inf"}, launch);
        CHECK(outcome.exitcode == exitcode);
        CHECK(contains(outcome.output, "Install 'ID' 'a.inf'\n"));
        CHECK_FALSE(path_exists(L"temp\\QVR"));
    }
}

TEST_CASE("-install leaves the driver that it was given where it lies, even in its own folder")
{
    const workspace_t workspace;
    const launch_t launch = fakenewdev_launch();
    write_file(L"temp\\QVR\\net\\a.inf", "the INF");
    const outcome_t outcome = program_run({L"-install", L"ID", L"temp\\QVR\\net\\a.inf"}, launch);
    CHECK(outcome.exitcode == 1);
    CHECK(fakenewdev_inf(32, 0) == "the INF");
    CHECK(folder_list(L"temp\\QVR").size() == 1);
    CHECK(read_file(L"temp\\QVR\\net\\a.inf") == "the INF");
}

TEST_CASE("-HWIDInstalled: tells whether the list holds an ID")
{
    const workspace_t workspace;
    write_file(L"QVR2\\InstalledID.txt", "USB\\VID_1111&PID_2222\r\nPCI\\VEN_AAAA&DEV_BBBB&REV_01\r\n");
    write_file(L"other.txt", "USB\\VID_3333&PID_4444\n");
    const struct {
        const wchar_t *argument;
        uint32_t exitcode;
        const char *output;
    } cases[] = {
        {L"-HWIDInstalled:VEN_AAAA&DEV_BBBB", 1, "]\n"},
        {L"-HWIDInstalled:ven_aaaa&dev_bbbb", 0, "]\n"},
        {L"-hwidinstalled:VID_3333&PID_4444=%temp%\\other.txt", 1, "]\n"},
        {L"-HWIDInstalled:VID_1111&PID_2222=other.txt", 0, "]\n"},
        {L"-HWIDInstalled:=%temp%\\.\\.\\.\\other.txt", 0, "]\n"},
        {L"-HWIDInstalled:VID_1111&PID_2222=none.txt", 0, "Failed to open 'none.txt'\n"},
        {L"-HWIDInstalled:VID_1111&PID_222", 24, "invalid parameter -HWIDInstalled:VID_1111&PID_222\n"},
    };
    for (const auto &[argument, exitcode, output] : cases) {
        INFO(text_narrow(argument));
        const outcome_t outcome = program_run({argument}, {.environment = {{L"TEMP", workspace.path}}});
        CHECK(outcome.exitcode == exitcode);
        CHECK(outcome.output.ends_with(output));
    }
    CHECK_FALSE(path_exists(L"indexes"));
}

TEST_CASE("-save-installed-id starts a new list, and does nothing when it is misspelt")
{
    const workspace_t workspace;
    const launch_t launch = {.environment = {{L"TEMP", workspace.path}}};
    write_file(L"QVR2\\InstalledID.txt", "from an earlier run");
    CHECK(program_run({L"-nogui", L"-noslowsysinfo", L"-save-installed-ids"}, launch).exitcode == 0);
    CHECK(path_exists(L"QVR2\\InstalledID.txt"));
    CHECK(program_run({L"-nogui", L"-noslowsysinfo", L"-save-installed-id"}, launch).exitcode == 0);
    CHECK_FALSE(path_exists(L"QVR2\\InstalledID.txt"));
}

TEST_CASE("-? shows the whole help text until its window is closed")
{
    const workspace_t workspace;
    const program_t program({L"-?"});
    HWND dialog = nullptr;
    REQUIRE(wait_until(
        [&] { return IsWindowVisible(dialog = FindWindowW(nullptr, L"Command Line options help")); }));

    const std::wstring help = text_decode(get_resource(RES_HELP));
    std::wstring shown(help.size() + 1, L'\0');
    shown.resize(SendDlgItemMessageW(dialog, DLG_HELP_TEXT, WM_GETTEXT, shown.size(),
                                     reinterpret_cast<LPARAM>(shown.data())));
    CHECK((shown == help));
    CHECK_FALSE(IsWindowVisible(GetDlgItem(dialog, IDOK)));

    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    CHECK(program_wait(&program) == 0);
    CHECK_FALSE(path_exists(L"indexes"));
}

TEST_CASE("an option file opens no help window, whichever sign or quotes its request has")
{
    const workspace_t workspace;
    write_file(L"my.cfg", "-nostamp /?\n-preservecfg\t/?\n-nologfile -\"?\"");
    const outcome_t outcome = program_run({L"-nogui", L"-preservecfg", L"-noslowsysinfo", L"-cfg:my.cfg"});
    CHECK_MESSAGE(outcome.exitcode == 0, outcome.output);
    CHECK(contains(outcome.output, "Args:[]\n"));
    CHECK(contains(outcome.output, "9]\n"));
}
