// The window in this process, where a test decides when a hand-over comes: under a menu, under a popup, or
// in the middle of the unattended cycle.

#include "support/window.h"

#include "foundation/guard.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "manager/selection.h"
#include "manager/viewport.h"
#include "support/logcapture.h"
#include "support/workspace.h"
#include "support/world.h"
#include "ui/commands.h"
#include "ui/popup.h"
#include "ui/window.h"
#include "vault/vault.h"

#include <doctest/doctest.h>

#include <dbt.h>
#include <shlobj.h>

#include <algorithm>

constexpr wchar_t CLASS_MENU[] = L"#32768";
constexpr int DEVICE_COUNT = 30;
constexpr int ID_COUNT = 120;

/// Each device has a newer candidate in the pack, and more IDs than its menu can hold.
static testcomputer_t computer_with(int first, int count)
{
    testcomputer_t computer;
    for (int number = first; number < first + count; number++) {
        testdevice_t device = {.name = text_format(L"Device %d", number), .driver = testdriver_t{}};
        for (int id = 0; id < ID_COUNT; id++)
            device.hardwareids.push_back(text_format(L"PCI\\DEV_%d&REV_%d", number, id));
        computer.devices.push_back(device);
    }
    return computer;
}

static std::vector<testpack_t> packs_forall()
{
    testpack_t pack;
    for (int number = 0; number < DEVICE_COUNT; number++)
        pack.infs.push_back(
            {.ids = {text_format("PCI\\DEV_%d&REV_0", number)}, .folder = text_format("%d\\", number)});
    return {pack};
}

struct guifixture_t {
    workspace_t workspace;
    world_t world{computer_with(0, DEVICE_COUNT), packs_forall()};
    testbundle_t shorter{computer_with(1, 3), packs_forall()};
    testgui_t gui;
};

static int32_t findrow(std::wstring_view device)
{
    const lockguard_t guard(&sync);
    return world_findrow(device);
}

static int selected_count()
{
    const lockguard_t guard(&sync);
    return manager_countpending(manager_cur);
}

static bool row_ischecked(int32_t index)
{
    const lockguard_t guard(&sync);
    return manager_cur->items[index].checked;
}

static void mouse_send(HWND hwnd, UINT message, POINT point)
{
    SendMessageW(hwnd, message, 0, MAKELPARAM(point.x, point.y));
}

static void mouse_moveto(HWND hwnd, POINT point)
{
    ClientToScreen(hwnd, &point);
    SetCursorPos(point.x, point.y);
}

static HMENU menu_open(int32_t index)
{
    const POINT point = testgui_rowpoint(index);
    PostMessageW(hField, WM_RBUTTONDOWN, 0, MAKELPARAM(point.x, point.y));
    const HWND menu = window_await(GetCurrentProcessId(), CLASS_MENU);
    return reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
}

static bool menu_awaitclosed()
{
    return wait_until([] { return !window_find(GetCurrentProcessId(), CLASS_MENU); });
}

/// As Windows does it: the command comes after the menu has gone.
static void menu_choose(int command)
{
    SendMessageW(hMain, WM_CANCELMODE, 0, 0);
    REQUIRE(menu_awaitclosed());
    window_command(hMain, command);
}

static std::wstring clipboard_text()
{
    REQUIRE(wait_until([] { return OpenClipboard(nullptr); }));
    const scopeguard_t close([] { CloseClipboard(); });
    const HANDLE block = GetClipboardData(CF_UNICODETEXT);
    REQUIRE(block);
    const scopeguard_t unlock([&] { GlobalUnlock(block); });
    return static_cast<const wchar_t *>(GlobalLock(block));
}

static RECT window_frame(HWND hwnd)
{
    RECT frame = {};
    GetWindowRect(hwnd, &frame);
    return frame;
}

TEST_CASE_FIXTURE(guifixture_t, "a menu acts on the row it was opened on, wherever the mouse has gone since")
{
    expertmode = true;
    const int32_t index = findrow(L"Device 1");
    menu_open(index);
    SendMessageW(hMain, WM_CANCELMODE, 0, 0);
    REQUIRE(menu_awaitclosed());
    mouse_send(hField, WM_MOUSEMOVE, testgui_rowpoint(index + 1));
    window_command(hMain, CMD_ROW_SCHEDULE);
    CHECK(row_ischecked(index));
    CHECK(selected_count() == 1);
}

TEST_CASE_FIXTURE(guifixture_t, "the commands of a row act on the one last clicked, and on none after a miss")
{
    const int32_t index = findrow(L"Device 1");
    const POINT point = testgui_rowpoint(index);
    window_click(hField, point);
    REQUIRE(row_ischecked(index));
    window_command(hMain, CMD_ROW_SCHEDULE);
    CHECK(!row_ischecked(index));

    window_click(hField, {1, point.y});
    window_command(hMain, CMD_ROW_SCHEDULE);
    CHECK(selected_count() == 0);
}

TEST_CASE_FIXTURE(guifixture_t, "a new list closes the menu of a row, and its command then does nothing")
{
    menu_open(findrow(L"Device 1"));
    testgui_handover(&shorter);
    CHECK(menu_awaitclosed());
    window_command(hMain, CMD_ROW_SCHEDULE);
    CHECK(selected_count() == 0);
}

TEST_CASE_FIXTURE(guifixture_t, "the ID menus end where their commands do, and copy an ID as it is")
{
    const HMENU menu = menu_open(findrow(L"Device 2"));
    const HMENU search = GetSubMenu(menu, 3);
    const HMENU copy = GetSubMenu(menu, 4);
    CHECK(GetMenuItemCount(search) == 100);
    REQUIRE(GetMenuItemCount(copy) == 100);

    wchar_t label[64] = {};
    GetMenuStringW(copy, 99, label, std::size(label), MF_BYPOSITION);
    CHECK(std::wstring(label) == L"PCI\\DEV_2&&REV_99");
    menu_choose(static_cast<int>(GetMenuItemID(copy, 99)));
    CHECK(clipboard_text() == L"PCI\\DEV_2&REV_99");
}

TEST_CASE_FIXTURE(guifixture_t,
                  "a popup grows to its content, stays on the screen and survives losing its row")
{
    const int32_t index = findrow(L"Device 12");
    mouse_moveto(hField, testgui_rowpoint(index));
    REQUIRE(window_await(GetCurrentProcessId(), CLASS_POPUP) == hPopup);
    const auto popup_wx = [] { return window_frame(hPopup).right - window_frame(hPopup).left; };
    const int hint_wx = popup_wx();
    CHECK(hint_wx <= theme_pixels(POPUP_WX));

    PostMessageW(hMain, WM_KEYDOWN, VK_SPACE, 0);
    CHECK(wait_until([&] {
        return popup_wx() > 2 * hint_wx && window_frame(hPopup).right < GetSystemMetrics(SM_CXSCREEN);
    }));

    testgui_handover(&shorter);
    UpdateWindow(hPopup);
    PostMessageW(hMain, WM_KEYUP, VK_SPACE, 0);
    CHECK(wait_until([] { return !IsWindowVisible(hPopup); }));
}

TEST_CASE_FIXTURE(guifixture_t, "a popup is hidden when the mouse leaves its own window, and no other")
{
    mouse_moveto(hField, testgui_rowpoint(findrow(L"Device 1")));
    REQUIRE(window_await(GetCurrentProcessId(), CLASS_POPUP) == hPopup);
    SendMessageW(hMain, WM_MOUSELEAVE, 0, 0);
    CHECK(IsWindowVisible(hPopup));

    // Under a popup that is still finding its size, the cursor is put back where it was.
    CHECK(wait_until([] {
        cursor_park();
        return !IsWindowVisible(hPopup);
    }));
}

TEST_CASE_FIXTURE(guifixture_t, "a press that strays by two pixels is a click, and by three moves the window")
{
    const int32_t index = findrow(L"Device 0");
    const POINT point = testgui_rowpoint(index);
    const LONG left = window_frame(hMain).left;
    const auto drag_by = [&](int pixels) {
        mouse_send(hField, WM_LBUTTONDOWN, point);
        mouse_send(hField, WM_MOUSEMOVE, {point.x + pixels, point.y});
        mouse_send(hField, WM_LBUTTONUP, point);
    };

    mouse_moveto(hField, point);
    drag_by(2);
    CHECK(row_ischecked(index));
    CHECK(window_frame(hMain).left == left);
    drag_by(3);
    CHECK(row_ischecked(index));
    CHECK(window_frame(hMain).left != left);
}

TEST_CASE_FIXTURE(guifixture_t, "the window is held inside the work area, unless it is maximized")
{
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    MoveWindow(hMain, 0, 0, work.right + 1, 400, TRUE);
    CHECK(window_frame(hMain).left == 10);
    CHECK(window_frame(hMain).right == work.right - 10);

    SendMessageW(hMain, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    CHECK(window_frame(hMain).left <= 0);
    CHECK(window_frame(hMain).right >= work.right);
}

TEST_CASE("the size that a theme asks for is held to the smallest frame that dragging leaves the window")
{
    const workspace_t workspace;
    const world_t world{computer_with(0, 1)};
    curtheme = L"Sized";
    const int least_wx = GetSystemMetrics(SM_CXMINTRACK);
    const int least_wy = GetSystemMetrics(SM_CYMINTRACK);
    // The built-in theme's least size is 480 by 275.
    const struct {
        std::string lines;
        int wx;
        int wy;
    } cases[] = {
        {"MAINWND_WX = 700\nMAINWND_WY = 500\n", 700, 500},
        {"MAINWND_WX = 0\nMAINWND_WY = 500\n", 480, 500},
        {"MAINWND_WX = 700\nMAINWND_WY = -1\n", 700, 275},
        {"MAINWND_WX = 300\nMAINWND_WY = 200\nMAINWND_MINX = 600\nMAINWND_MINY = 400\n", 600, 400},
        {"MAINWND_WX = 0\nMAINWND_WY = 0\nMAINWND_MINX = 0\nMAINWND_MINY = -5\n", least_wx, least_wy},
    };
    for (const auto &test : cases) {
        CAPTURE(test.lines);
        write_file(L"tools\\QVR\\themes\\sized.txt", test.lines + "THEME_NAME = \"Sized\"\n");
        const testgui_t gui;
        RECT frame = window_frame(hMain);
        CHECK(frame.right - frame.left == test.wx);
        CHECK(frame.bottom - frame.top == test.wy);

        // And when the theme is loaded again, whatever size the user had given the window.
        MoveWindow(hMain, 0, 0, 800, 600, TRUE);
        SendMessageW(hMain, WM_UPDATETHEME, 0, 0);
        frame = window_frame(hMain);
        CHECK(frame.right - frame.left == test.wx);
        CHECK(frame.bottom - frame.top == test.wy);
    }
}

TEST_CASE_FIXTURE(guifixture_t, "a click finds its row in a scrolled list")
{
    const int32_t index = findrow(L"Device 20");
    const POINT unscrolled = testgui_rowpoint(index);
    UpdateWindow(hField);
    for (int notch = 0; notch < 10; notch++)
        SendMessageW(hMain, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);

    window_click(hField, {unscrolled.x, unscrolled.y - 10 * 35});
    CHECK(row_ischecked(index));
    CHECK(selected_count() == 1);
}

TEST_CASE_FIXTURE(guifixture_t,
                  "a Ctrl that is released in another window does not make a plain key a hot key")
{
    PostMessageW(hMain, WM_KEYDOWN, VK_CONTROL, 0);
    PostMessageW(hMain, WM_ACTIVATE, WA_INACTIVE, 0);
    PostMessageW(hMain, WM_KEYUP, 'A', 0);

    // A hot key posts its command, so it takes two rounds through the queue to be sure that there is none.
    for (const bool shown : {true, false}) {
        PostMessageW(hMain, WM_KEYUP, VK_F8, 0);
        REQUIRE(wait_until([&] { return ((flags & FLAG_SHOWDRPNAMES) != 0) == shown; }));
    }
    CHECK(selected_count() == 0);
}

TEST_CASE_FIXTURE(guifixture_t, "a click flips a checkbox, and its command alone does not")
{
    expertmode = true;
    curtheme = L"Options";
    write_file(
        L"tools\\QVR\\themes\\options.txt",
        "THEME_NAME = \"Options\"\nPANEL12_OFSX = 10\nPANEL12_OFSY = 10\nPANEL12_WY = 16\nPANEL1_WY = 0\n");
    SendMessageW(hMain, WM_UPDATETHEME, 0, 0);
    const uint32_t before = filters;

    constexpr POINT RESTOREPOINT_CHECKBOX = {70, 37};
    constexpr POINT REBOOT_CHECKBOX = {70, 53};
    constexpr POINT NEWER_CHECKBOX = {70, 376};
    for (const POINT checkbox : {RESTOREPOINT_CHECKBOX, NEWER_CHECKBOX, REBOOT_CHECKBOX})
        window_click(hMain, checkbox);
    REQUIRE(wait_until([] { return reboot_wanted.load(); }));

    for (const int command : {CMD_RESTOREPOINT, CMD_FILTER_FIRST, CMD_REBOOT})
        window_command(hMain, command);
    CHECK(row_ischecked(FIXEDITEM_RESTOREPOINT));
    CHECK(filters == (before ^ FILTER_SHOW_NEWER));
    CHECK(reboot_wanted);
    // The tick starts nothing: the user does, with Install.
    CHECK_FALSE((flags & FLAG_AUTOINSTALL));
}

TEST_CASE_FIXTURE(guifixture_t, "disabling restore points also unticks the row that it hides")
{
    window_command(hMain, CMD_SELECT_ALL);
    REQUIRE(row_ischecked(FIXEDITEM_RESTOREPOINT));
    // With the code of an accelerator, which a menu's command may have.
    window_command(hMain, MAKEWPARAM(CMD_NORESTOREPOINTS, 1));
    CHECK(!row_ischecked(FIXEDITEM_RESTOREPOINT));
}

TEST_CASE_FIXTURE(guifixture_t, "one dropped folder or snapshot is taken, and nothing else")
{
    const auto drop = [](const std::vector<std::wstring> &paths) {
        const std::wstring list = idlist_join(paths);
        const size_t size = list.size() * sizeof(wchar_t);
        auto *block = static_cast<uint8_t *>(GlobalAlloc(GPTR, sizeof(DROPFILES) + size));
        memcpy(bytes_store(block, DROPFILES{sizeof(DROPFILES), {}, FALSE, TRUE}), list.data(), size);
        SendMessageW(hMain, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    };

    drop({L"a.snp", L"b.snp"});
    drop({L"notes.txt"});
    CHECK(runmode == RUNMODE_LIVE);
    drop({L"old.SNP.bak"});
    drop({workspace.path});

    const lockguard_t guard(&sync);
    CHECK(runmode == RUNMODE_SNAPSHOT);
    CHECK(state_file == L"old.SNP.bak");
    CHECK(drpext_dir == workspace.path);
}

TEST_CASE_FIXTURE(guifixture_t, "only a hand-over that was asked for after the pass can end the cycle")
{
    // A cycle that the user started with the reboot checkbox ticked, which installs what the user ticked.
    flags |= FLAG_AUTOINSTALL | FLAG_AUTOCLOSE;
    reboot_wanted = true;
    autoinstall_byhand = true;
    for (const installstate_t state : {INSTALL_RUNNING, INSTALL_STOPPING, INSTALL_FINISHED}) {
        install_state = state;
        testgui_handover(&shorter);
        CHECK(install_state == state);
        CHECK((flags & FLAG_AUTOINSTALL));
    }

    // No pass would process a row that is ticked but not shown.
    {
        const lockguard_t guard(&sync);
        world_row(L"Device 1")->checked = true;
        world_row(L"Device 1")->visible = 0;
    }
    SendMessageW(hMain, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, RESCAN_KEEP);
    testgui_handover(&shorter);
    CHECK(install_state == INSTALL_IDLE);
    CHECK(!(flags & FLAG_AUTOINSTALL));
    CHECK(wait_until([] { return !hMain; }));
}

TEST_CASE_FIXTURE(guifixture_t, "a device notification asks for a fresh list, except between two passes")
{
    const auto keeps_state = [](WPARAM event, LPARAM data) {
        SendMessageW(hMain, WM_DEVICECHANGE, event, data);
        return (install_mode & RESCAN_KEEPSTATE) != 0;
    };
    const DEV_BROADCAST_HDR device = {sizeof device, DBT_DEVTYP_OEM, 0};
    const auto details = reinterpret_cast<LPARAM>(&device);

    CHECK(keeps_state(DBT_DEVNODES_CHANGED, 0));
    CHECK(!keeps_state(DBT_DEVICEARRIVAL, details));

    flags |= FLAG_AUTOINSTALL;
    install_state = INSTALL_FINISHED;
    CHECK(keeps_state(DBT_DEVICEARRIVAL, details));

    install_state = INSTALL_RUNNING;
    CHECK(keeps_state(DBT_DEVNODES_CHANGED, RESCAN_FRESH));
}

/// Every key but the name has that value.
static std::string theme_filledwith(const char *value)
{
#define KEY_NAME(name) #name,
#define NO_NAME(name)
    constexpr const char *names[] = {THEME_KEYS(KEY_NAME, NO_NAME)};
    std::string text;
    for (const std::string_view name : names) {
        // With these too, there would be no window to paint in.
        if (!name.starts_with("MAINWND_") && !name.starts_with("DRVLIST_") && name != "DRVITEM_OFSX" &&
            name != "DRVITEM_WX")
            text += std::string(name) + " = " + value + "\n";
    }
    return text;
}

static std::string language_filledwith(const std::string &value)
{
    constexpr const char *names[] = {LANG_KEYS(KEY_NAME)};
    std::string text;
    for (const char *name : names)
        text += std::string(name) + " = \"" + value + "\"\n";
    return text;
}

/// Paints the main window, a list with a row of every style, and each popup.
static void paint_everything()
{
    for (HWND hwnd : {hMain.load(), hField.load()})
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    for (const popupkind_t kind : {POPUP_TEXT, POPUP_SYSINFO, POPUP_DRVCMP, POPUP_DRVLIST, POPUP_ABOUT}) {
        // The second time it has the size that it asked for.
        for (int round = 0; round < 2; round++) {
            popup_show(kind == POPUP_TEXT ? int{STR_HINT_DRIVER} : int{FIXEDITEM_COUNT}, kind, {}, hField);
            UpdateWindow(hPopup);
        }
    }
    popup_hide();
}

/// Runs the function on the window's thread, and waits for it. False when it does not come back.
static bool gui_call(void (*function)())
{
    static void (*pending)();
    static std::atomic<bool> done;
    pending = function;
    done = false;
    DWORD id = GetWindowThreadProcessId(hMain, nullptr);
    const HANDLE thread = OpenThread(THREAD_SET_CONTEXT, FALSE, id);
    QueueUserAPC(
        [](ULONG_PTR) WINAPI {
            pending();
            done = true;
        },
        thread, 0);
    CloseHandle(thread);
    return wait_until([] { return done.load(); });
}

TEST_CASE_FIXTURE(guifixture_t, "no theme value and no language text makes the painting crash or hang")
{
    expertmode = true;
    flags |= FLAG_SHOWDRPNAMES;
    window_presswithctrl(hMain, VK_F6);
    curtheme = L"Hostile";
    write_file(L"tools\\QVR\\themes\\damaged.webp", "RIFF....WEBPVP8L");

    const auto try_theme = [](const std::string &text) {
        write_file(L"tools\\QVR\\themes\\hostile.txt", text + "THEME_NAME = \"Hostile\"\n");
        SendMessageW(hMain, WM_UPDATETHEME, 0, 0);
        testgui_settle();
        REQUIRE(gui_call(paint_everything));
    };
    for (const char *value :
         {"0", "1", "-1", "300", "0x7FFFFFFF", "-2147483647", "\"damaged.webp\"", "\"no.webp\""}) {
        CAPTURE(std::string(value));
        try_theme(theme_filledwith(value));
    }
    for (const char *line :
         {"FONT_SIZE", "DRVITEM_WY", "DRVITEM_WX", "POPUP_WY", "MAINWND_WX", "DRVLIST_WY"}) {
        CAPTURE(std::string(line));
        try_theme(std::string(line) + " = 0x7FFFFFFF\n");
        try_theme(std::string(line) + " = 0\n");
    }

    try_theme("");
    std::string formats;
    while (formats.size() < 2 * TEXT_MAX)
        formats += "%s%n%ws ";
    for (const std::string &text : {formats, std::string(2 * TEXT_MAX, 'W'), std::string()}) {
        write_file(L"tools\\QVR\\langs\\hostile.txt",
                   language_filledwith(text) + "STR_LANG_NAME = \"Hostile\"\n");
        curlang = L"Hostile";
        SendMessageW(hMain, WM_UPDATELANG, 0, 0);
        REQUIRE(lang_copy(STR_INSTALL) == text_widen(text.substr(0, TEXT_MAX)));
        REQUIRE(gui_call(paint_everything));
    }
}
