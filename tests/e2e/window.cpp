// The window of the real program, used with the mouse and the keyboard and read from the screen.
// Places and colours are those of the built-in theme.

#include "support/window.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "support/computer.h"
#include "support/fakenewdev.h"
#include "support/infs.h"
#include "support/logcapture.h"
#include "support/program.h"
#include "support/realdevice.h"
#include "support/workspace.h"
#include "ui/commands.h"
#include "ui/window.h"

#include <dbt.h>
#include <doctest/doctest.h>
#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>

constexpr COLORREF BACKGROUND = 0xD0D0D0;
constexpr COLORREF ROW_PLAIN = 0xA09090;
constexpr COLORREF ROW_INFORMATION = 0x8030A0;
constexpr COLORREF ROW_UPTODATE = 0xFF7070;
constexpr COLORREF ROW_DONE = 0x00D000;
constexpr COLORREF ROW_FAILED = 0x0000DF;
constexpr COLORREF PROGRESS_BAR = 0x30A030;

constexpr POINT INSTALL_BUTTON = {70, 88};
constexpr POINT EXPERT_CHECKBOX = {70, 222};
constexpr POINT NEWER_CHECKBOX = {70, 376};
constexpr RECT SELECT_ALL_LABEL = {20, 101, 120, 111};
constexpr int EXPANDER_X = 660;
constexpr POINT REBOOT_CHECKBOX = {70, 53}; ///< With the theme of windowfixture_t::with_options.

/// In the list's n-th row, clear of its texts. It is so near the bottom that a row which slides down from
/// above has as good as arrived when it gets there.
static POINT row(int n, int x = 500)
{
    return {x, 15 + 37 * n + 29};
}

static POINT row_middle(int n, int x = 500)
{
    return {x, 15 + 37 * n + 16};
}

static bool await_call(int call)
{
    return wait_until([=] { return !fakenewdev_call(32, call).empty(); });
}

/// A network adapter with two candidates and then a sound card with one, both with an old driver.
struct windowfixture_t {
    windowfixture_t()
    {
        REQUIRE((network.added && sound.added));
        copy_fixturepack(L"network.7z");
        copy_fixturepack(L"sound.7z");
    }

    void start(std::vector<std::wstring> arguments = {})
    {
        cursor_park();
        arguments.insert(arguments.end(), {L"-norestorepnt", L"-noslowsysinfo"});
        program.emplace(arguments, launch);
        main = window_await(program->id, CLASS_MAIN);
        list = FindWindowExW(main, nullptr, CLASS_FIELD, nullptr);
    }

    void open(const std::vector<std::wstring> &arguments = {})
    {
        start(arguments);
        REQUIRE(window_awaitcolor(list, row(1), ROW_PLAIN));
        REQUIRE(window_awaitcolor(list, row(2), BACKGROUND));
    }

    /// The arguments, with a theme that shows the options, where "Reboot PC after installation" is at
    /// REBOOT_CHECKBOX.
    static std::vector<std::wstring> with_options(std::vector<std::wstring> arguments)
    {
        write_file(L"tools\\QVR\\themes\\options.txt",
                   "THEME_NAME = \"Options\"\nPANEL12_OFSX = 10\nPANEL12_OFSY = 10\n"
                   "PANEL12_WY = 16\nPANEL1_WY = 0\n");
        arguments.push_back(L"-theme:Options");
        return arguments;
    }

    /// With "Reboot PC after installation" ticked.
    void open_rebooting(const std::vector<std::wstring> &arguments)
    {
        open(with_options(arguments));
        window_click(main, REBOOT_CHECKBOX);
    }

    /// Returns the exit code.
    uint32_t close()
    {
        PostMessageW(main, WM_CLOSE, 0, 0);
        const uint32_t code = program_wait(&*program);
        CHECK(program_log().ends_with("}stop logging"));
        return code;
    }

    /// Returns when the first of the two drivers is being installed, which goes on until it is let go.
    void open_installingall()
    {
        open();
        fakenewdev_hold(32, 0, true);
        window_command(main, CMD_SELECT_ALL);
        window_command(main, CMD_INSTALL);
        REQUIRE(await_call(0));
    }

    workspace_t workspace;
    realdevice_t network{
        {.name = L"Network", .hardwareids = {L"EXAMPLE\\NET_0001"}, .driver = testdriver_t{}}};
    realdevice_t sound{{.name = L"Sound", .hardwareids = {L"EXAMPLE\\SOUND_0001"}, .driver = testdriver_t{}}};
    launch_t launch = fakenewdev_launch();
    std::optional<program_t> program;
    HWND main = nullptr;
    HWND list = nullptr;
};

TEST_CASE_FIXTURE(windowfixture_t,
                  "a ticked row is installed, with its progress and then its result in the list")
{
    open();
    fakenewdev_hold(32, 0, true);
    window_click(list, row_middle(1));
    window_click(main, INSTALL_BUTTON);
    REQUIRE(await_call(0));
    CHECK(fakenewdev_call(32, 0).starts_with("EXAMPLE\\SOUND_0001|"));

    // The overall progress has moved in on top.
    CHECK(window_awaitcolor(list, row(2), PROGRESS_BAR));
    CHECK(window_awaitcolor(list, row(1), ROW_PLAIN));

    fakenewdev_hold(32, 0, false);
    CHECK(window_awaitcolor(list, row(2), ROW_DONE));
    CHECK(window_awaitcolor(list, row(0), ROW_DONE));

    // The result blinks once the rescan is in, and a click then closes it.
    constexpr COLORREF ROW_DONE_BLINKING = 0x50FF50;
    REQUIRE(window_awaitcolor(list, row(0), ROW_DONE_BLINKING));
    window_click(list, row_middle(0));
    CHECK(window_awaitcolor(list, row(2), BACKGROUND));

    CHECK(close() == 1);
    CHECK(fakenewdev_call(32, 1).empty());
}

TEST_CASE_FIXTURE(windowfixture_t,
                  "the hot keys select everything and install it, and a failure shows in red")
{
    open();
    fakenewdev_answer(32, 0, {.installed = false, .error = ERROR_ACCESS_DENIED});
    window_presswithctrl(main, 'A');
    window_presswithctrl(main, 'I');

    CHECK(window_awaitcolor(list, row(2), ROW_DONE));
    CHECK(window_awaitcolor(list, row(1), ROW_FAILED));
    CHECK(close() == 0x80010001);
}

TEST_CASE_FIXTURE(windowfixture_t, "an alternative that is chosen from the expander is the one installed")
{
    open();
    window_click(list, row_middle(0, EXPANDER_X));
    REQUIRE(window_awaitcolor(list, row(2), ROW_PLAIN));
    constexpr int INDENT_X = 35;
    CHECK(window_awaitcolor(list, row(1, INDENT_X), BACKGROUND));

    window_click(list, row_middle(1), MK_SHIFT);
    REQUIRE(await_call(0));
    CHECK(fakenewdev_call(32, 0).ends_with("2009\\exnet.inf"));
}

TEST_CASE_FIXTURE(windowfixture_t,
                  "select all takes the driver that the filter offers, also with the alternatives shown")
{
    // Above the newer driver that "Show worse rank" offers stands an older one, which matches as well as the
    // driver installed.
    write_loosedriver({.ids = {"EXAMPLE\\CAM_0001"}, .folder = "old\\", .date = "01/15/2009"});
    write_loosedriver({.ids = {"EXAMPLE\\CAMCOMPAT"}, .folder = "new\\", .date = "06/15/2013"});
    REQUIRE(testcomputer_savesnapshot({.devices = {{.name = L"Camera",
                                                    .hardwareids = {L"EXAMPLE\\CAM_0001"},
                                                    .compatibleids = {L"EXAMPLE\\CAMCOMPAT"},
                                                    .driver = testdriver_t{}}}},
                                      L"pc.snp"));
    start({L"-ls:pc.snp", text_format(L"-filters:%d", FILTER_DEFAULT | FILTER_SHOW_WORSE_RANK)});
    // Below the row of the snapshot. A click aims the row's menu, and ticks the row.
    REQUIRE(window_awaitcolor(list, row(1), ROW_PLAIN));
    window_click(list, row_middle(1));
    window_command(main, CMD_ROW_SHOWALT);
    REQUIRE(window_awaitcolor(list, row(2), ROW_PLAIN));

    window_presswithctrl(main, 'A');
    window_presswithctrl(main, 'I');
    REQUIRE(await_call(0));
    CHECK(fakenewdev_call(32, 0).ends_with("new\\example.inf"));
    CHECK(close() == 1);
}

TEST_CASE_FIXTURE(
    windowfixture_t,
    "select all ticks the driver that fits, beside a newer one that only \"Show invalid\" shows")
{
    write_scannerdrivers();
    REQUIRE(testcomputer_savesnapshot({.devices = {{.name = L"Scanner",
                                                    .hardwareids = {L"EXAMPLE\\SCAN_0001"},
                                                    .problem = PROBLEM_NODRIVER}}},
                                      L"pc.snp"));
    start({L"-ls:pc.snp", text_format(L"-filters:%d", FILTER_DEFAULT | FILTER_SHOW_INVALID)});
    // Below the row of the snapshot, the two drivers.
    REQUIRE(window_awaitcolor(list, row(2), ROW_PLAIN));

    window_presswithctrl(main, 'A');
    window_presswithctrl(main, 'I');
    REQUIRE(await_call(0));
    CHECK(fakenewdev_call(32, 0).ends_with("old\\example.inf"));
    CHECK(close() == 1);
}

TEST_CASE_FIXTURE(windowfixture_t, "a filter can be changed in expert mode only, and is remembered")
{
    open({text_format(L"-filters:%d", FILTER_SHOW_NEWER | FILTER_SHOW_ONE)});
    window_click(main, NEWER_CHECKBOX);
    window_click(main, EXPERT_CHECKBOX);
    window_click(main, NEWER_CHECKBOX);
    CHECK(window_awaitcolor(list, row(0), ROW_UPTODATE));
    CHECK(window_awaitcolor(list, row(1), BACKGROUND));

    CHECK(close() == 0);
    const std::string settings = read_file(L"settings.cfg");
    CHECK(contains(settings, text_format("-filters:%d ", FILTER_SHOW_ONE)));
    CHECK(contains(settings, "-expertmode"));
}

TEST_CASE_FIXTURE(windowfixture_t,
                  "the reboot checkbox installs nothing by itself, and ends an installation that is started")
{
    open_rebooting({L"-finish_cmd:md finished", L"-finishrb_cmd:md restarted"});
    window_click(list, row_middle(1));

    SUBCASE("a device change")
    {
        const size_t seen = program_log().size();
        PostMessageW(main, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        REQUIRE(wait_until([&] { return program_log().find("}Sync\n", seen) != std::string::npos; }));
        CHECK(close() == 0);
        // Every installation that is started logs how it ended, even one that is called off at once.
        CHECK_FALSE(contains(program_log(), "Mode:"));
        CHECK(fakenewdev_call(32, 0).empty());
    }
    SUBCASE("Install")
    {
        window_click(main, INSTALL_BUTTON);
        CHECK(wait_until([] { return path_exists(L"finished"); }));
        CHECK(fakenewdev_call(32, 0).starts_with("EXAMPLE\\SOUND_0001|"));
        CHECK(fakenewdev_call(32, 1).empty());
        CHECK(close() == 1);
    }
    SUBCASE("Install, with a driver that needs a restart")
    {
        // The user's own command for the restart, not the system's.
        fakenewdev_answer(32, 0, {.restart = true});
        window_click(main, INSTALL_BUTTON);
        CHECK(wait_until([] { return path_exists(L"restarted"); }));
        CHECK_FALSE(path_exists(L"finished"));
        CHECK(close() == 0x40000001);
    }
}

TEST_CASE_FIXTURE(windowfixture_t,
                  "ticking the reboot checkbox during -autoinstall changes only how that ends")
{
    copy_fixturepack(L"system.7z");
    fakenewdev_hold(32, 0, true);
    start(with_options({L"-autoinstall", L"-finish_cmd:md finished"}));
    REQUIRE(await_call(0));
    window_click(main, REBOOT_CHECKBOX);
    const realdevice_t bridge({.name = L"Bridge", .hardwareids = {L"EXAMPLE\\BRIDGE_0001"}});
    REQUIRE(bridge.added);
    fakenewdev_hold(32, 0, false);

    // The next pass takes the driver of the device that came meanwhile, as it would without the tick.
    REQUIRE(await_call(2));
    CHECK(fakenewdev_call(32, 2).starts_with("EXAMPLE\\BRIDGE_0001|"));
    CHECK(wait_until([] { return path_exists(L"finished"); }));
    CHECK(close() == 3);
}

TEST_CASE_FIXTURE(windowfixture_t,
                  "a device that gains its first driver in a rescan that keeps the rows is shown")
{
    const realdevice_t camera(
        {.name = L"Camera", .hardwareids = {L"EXAMPLE\\CAM_0001"}, .driver = testdriver_t{}});
    REQUIRE(camera.added);
    open();
    write_loosedriver({.ids = {"EXAMPLE\\CAM_0001"}, .folder = "cam\\"});
    // A device change keeps the rows' state, the row of the camera's hidden "no driver found" included.
    PostMessageW(main, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    CHECK(window_awaitcolor(list, row(2), ROW_PLAIN));
    CHECK(close() == 0);
}

TEST_CASE_FIXTURE(windowfixture_t, "a language file and a theme file take effect as they are saved")
{
    const std::wstring language = L"tools\\QVR\\langs\\mine.txt";
    const std::wstring theme = L"tools\\QVR\\themes\\mine.txt";
    write_file(language, "STR_LANG_NAME = \"Mine\"\n");
    write_file(theme, "THEME_NAME = \"Mine\"\n");
    open({L"-lang:Mine", L"-theme:Mine"});

    const auto label_isblank = [&] {
        const std::vector<COLORREF> pixels = window_picture(main, SELECT_ALL_LABEL);
        return std::ranges::count(pixels, pixels[0]) == std::ssize(pixels);
    };
    CHECK(!label_isblank());
    write_file(language, "STR_LANG_NAME = \"Mine\"\nSTR_SELECT_ALL = \"\"\n");
    CHECK(wait_until(label_isblank));

    write_file(theme, "THEME_NAME = \"Mine\"\nMAINWND_INSIDE_COLOR = 0x123456\n");
    CHECK(window_awaitcolor(main, {5, 300}, 0x123456));
    CHECK(window_awaitcolor(list, row(5), 0x123456));

    // A new file appears in the selector, and can be chosen there.
    write_file(L"tools\\QVR\\themes\\other.txt", "THEME_NAME = \"Other\"\nMAINWND_INSIDE_COLOR = 0x654321\n");
    const HWND selector = GetDlgItem(main, CMD_THEME);
    CHECK(wait_until([&] {
        ComboBox_SelectString(selector, -1, L"Other");
        SendMessageW(main, WM_COMMAND, MAKEWPARAM(CMD_THEME, CBN_SELCHANGE), 0);
        return window_picture(list, {500, 300, 501, 301})[0] == 0x654321;
    }));

    CHECK(close() == 0);
    CHECK(contains(program_log(), "Change mine.txt"));
    CHECK(contains(read_file(L"settings.cfg"), "-theme:Other"));
}

TEST_CASE_FIXTURE(windowfixture_t, "a snapshot is shown under a row of its own, and a click on that ends it")
{
    REQUIRE(testcomputer_savesnapshot(
        {.devices = {{.hardwareids = {L"OTHER\\ID"}, .problem = PROBLEM_NODRIVER}}}, L"other.snp"));
    start({L"-ls:other.snp"});
    REQUIRE(window_awaitcolor(list, row(1), ROW_FAILED));
    REQUIRE(window_awaitcolor(list, row(0), ROW_INFORMATION));

    window_click(list, row_middle(0));
    CHECK(window_awaitcolor(list, row(0), ROW_PLAIN));
    CHECK(window_awaitcolor(list, row(1), ROW_PLAIN));
}

TEST_CASE_FIXTURE(windowfixture_t,
                  "drivers for a snapshot are extracted into this computer's temporary folder")
{
    REQUIRE(testcomputer_savesnapshot(
        {.devices = {{.hardwareids = {L"EXAMPLE\\SOUND_0002"}, .driver = testdriver_t{}}}}, L"other.snp"));
    start({L"-ls:other.snp"});
    REQUIRE(window_awaitcolor(list, row(0), ROW_INFORMATION));
    REQUIRE(window_awaitcolor(list, row(1), ROW_PLAIN));

    window_click(list, row_middle(1), MK_SHIFT);
    REQUIRE(await_call(0));
    CHECK(fakenewdev_call(32, 0).starts_with("EXAMPLE\\SOUND_0002|" + text_narrow(workspace.path) +
                                             "\\temp\\"));
}

/// Picks the folder in the program's folder dialog, which takes the path from its own memory only.
static void dialog_choosefolder(const program_t *program, const std::wstring &folder)
{
    const HWND dialog = window_await(program->id, L"#32770");
    const size_t size = (folder.size() + 1) * sizeof(wchar_t);
    void *remote = VirtualAllocEx(program->process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    REQUIRE(WriteProcessMemory(program->process, remote, folder.c_str(), size, nullptr));
    // A dialog that has only just appeared may ignore this.
    REQUIRE(wait_until([&] {
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(remote));
        wchar_t shown[MAX_PATH] = {};
        SendMessageW(FindWindowExW(dialog, nullptr, L"Edit", nullptr), WM_GETTEXT, MAX_PATH,
                     reinterpret_cast<LPARAM>(shown));
        return *shown && folder.ends_with(shown);
    }));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

/// The folder is opened at the end of an extraction. Its window would cover those of the tests that follow.
static void explorer_close(const wchar_t *folder)
{
    const auto explorer = [&] { return FindWindowW(nullptr, folder); };
    REQUIRE(wait_until([&] { return IsWindowVisible(explorer()); }));
    PostMessageW(explorer(), WM_CLOSE, 0, 0);
    CHECK(wait_until([&] { return !explorer(); }));
}

TEST_CASE_FIXTURE(windowfixture_t,
                  "extracting fills a folder with the drivers and the program that is running")
{
    write_file(L"decoy.exe", "not the program");
    launch.firstword = L"decoy.exe";
    mkdir_r(L"stick");
    open();

    window_click(list, row_middle(1));
    PostMessageW(main, WM_COMMAND, CMD_EXTRACT, 0);
    dialog_choosefolder(&*program, path_absolute(L"stick"));

    explorer_close(L"stick");
    CHECK(close() == 0);

    CHECK(path_exists(L"stick\\drivers\\example\\sound\\exsound.inf"));
    CHECK(!path_exists(L"stick\\drivers\\example\\net"));
    CHECK((read_file(L"stick\\kfw.exe") == read_file(launch.executable)));
    CHECK(fakenewdev_call(32, 0).empty());
}

TEST_CASE_FIXTURE(windowfixture_t,
                  "an extraction with the reboot checkbox ticked ends as any extraction does")
{
    mkdir_r(L"stick");
    open_rebooting({L"-finish_cmd:md finished", L"-finishrb_cmd:md restarted"});
    window_click(list, row_middle(1));
    PostMessageW(main, WM_COMMAND, CMD_EXTRACT, 0);
    dialog_choosefolder(&*program, path_absolute(L"stick"));
    explorer_close(L"stick");

    // The end of an installation would follow the list that comes after it.
    REQUIRE(wait_until([&] {
        const std::string log = program_log();
        return log.find("}Sync\n", log.find("Mode:")) != std::string::npos;
    }));
    CHECK(close() == 0);
    CHECK_FALSE(contains(program_log(), "Autoinstall rescan"));
    CHECK(path_exists(L"stick\\drivers\\example\\sound\\exsound.inf"));
    CHECK(fakenewdev_call(32, 0).empty());
}

TEST_CASE_FIXTURE(windowfixture_t,
                  "closing during an installation lets its driver finish and starts no other")
{
    open_installingall();

    SendMessageW(main, WM_CLOSE, 0, 0);
    CHECK(program_isrunning(&*program));
    fakenewdev_hold(32, 0, false);

    CHECK(program_wait(&*program) == 1);
    CHECK(program_log().ends_with("}stop logging"));
    CHECK(fakenewdev_call(32, 1).empty());
    CHECK(!path_exists(L"temp\\QVR"));
}

TEST_CASE_FIXTURE(windowfixture_t,
                  "a click on the overall progress stops the installation after the driver in hand")
{
    open_installingall();

    // The overall progress has moved in on top, over the network adapter that is being installed.
    REQUIRE(window_awaitcolor(list, row(1), PROGRESS_BAR));
    window_click(list, row_middle(0));
    fakenewdev_hold(32, 0, false);
    CHECK(window_awaitcolor(list, row(0, 100), ROW_FAILED));
    CHECK(window_awaitcolor(list, row(1), ROW_PLAIN));

    // The driver that was being installed counts; the sound card's is never tried.
    CHECK(close() == 1);
    CHECK(fakenewdev_call(32, 1).empty());
}

TEST_CASE_FIXTURE(windowfixture_t, "closing while the driverpacks are being indexed ends the run in order")
{
    for (int copy = 0; copy < 500; copy++)
        CopyFileW(L"drivers\\sound.7z", text_format(L"drivers\\copy%d.7z", copy).c_str(), TRUE);
    start();
    CHECK(close() == 0);
    CHECK(path_exists(L"settings.cfg"));
}

TEST_CASE_FIXTURE(
    windowfixture_t,
    "while another run installs, the window's installation waits, the window answers, and a click "
    "on the overall progress ends the wait")
{
    fakenewdev_hold(32, 0, true);
    const program_t other({L"-nogui", L"-autoinstall", L"-norestorepnt", L"-preservecfg",
                           L"-log_dir:logs\\other", L"-index_dir:indexes\\other"},
                          launch);
    REQUIRE(await_call(0));
    open();
    window_command(main, CMD_SELECT_ALL);
    window_command(main, CMD_INSTALL);
    REQUIRE(wait_until([] { return contains(program_log(), "Waiting for another run of the program"); }));

    DWORD_PTR answer = 0;
    CHECK(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
    // The overall progress has moved in on top, and the two devices below it.
    REQUIRE(window_awaitcolor(list, row(2), ROW_PLAIN));
    window_click(list, row_middle(0));
    CHECK(wait_until([] { return contains(program_log(), "Stopped waiting for the other run\n"); }));
    CHECK(window_awaitcolor(list, row(0, 100), ROW_FAILED));
    fakenewdev_hold(32, 0, false);

    // The other run installs both drivers, and the window none.
    CHECK(program_wait(&other) == 2);
    CHECK(close() == 0);
    CHECK(fakenewdev_call(32, 2).empty());
}
