#include "install/autoclicker.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/thread.h"

#include <algorithm>
#include <atomic>
#include <iterator>

constexpr DWORD POLL_MS = 100;
constexpr DWORD SETTLE_MS = 500;
constexpr UINT ANSWER_MS = 5000;

/// The lParam of a walk.
enum : LPARAM {
    WALK_DESCENDANTS = 0x1,
    WALK_DUMP = 0x2,
};

/// A button as it lies in its dialog. Geometry is the same in every language; texts are not.
struct fingerprint_t {
    int parent_wx, parent_wy;
    int client_wx, client_wy; ///< Of the parent.
    int x, y, wx, wy;         ///< The button's client area within the parent's.
};

constexpr int ANY = -1;

constexpr fingerprint_t autoclicker_fingerprints[] = {
    {396, 315, 390, 283, 107, 249, 132, 23},
    {500, 270, 500, 270, 47, 139, 448, 87},
    {ANY, 212, ANY, 212, ANY, 118, 94, 23},
};

constexpr int fingerprint_t::*fingerprint_fields[] = {
    &fingerprint_t::parent_wx, &fingerprint_t::parent_wy, &fingerprint_t::client_wx,
    &fingerprint_t::client_wy, &fingerprint_t::x,         &fingerprint_t::y,
    &fingerprint_t::wx,        &fingerprint_t::wy,
};

static std::atomic<bool> autoclicker_enabled;

/// All zero for a window that is gone.
static WINDOWINFO window_getinfo(HWND window)
{
    WINDOWINFO info = {};
    info.cbSize = sizeof info;
    return GetWindowInfo(window, &info) ? info : WINDOWINFO{};
}

static fingerprint_t fingerprint_measure(HWND window)
{
    const WINDOWINFO parent = window_getinfo(GetParent(window));
    const RECT own = window_getinfo(window).rcClient;
    return {.parent_wx = parent.rcWindow.right - parent.rcWindow.left,
            .parent_wy = parent.rcWindow.bottom - parent.rcWindow.top,
            .client_wx = parent.rcClient.right - parent.rcClient.left,
            .client_wy = parent.rcClient.bottom - parent.rcClient.top,
            .x = own.left - parent.rcClient.left,
            .y = own.top - parent.rcClient.top,
            .wx = own.right - own.left,
            .wy = own.bottom - own.top};
}

static bool fingerprint_matches(const fingerprint_t &measured, const fingerprint_t &known)
{
    return std::ranges::all_of(fingerprint_fields, [&](int fingerprint_t::*field) {
        return known.*field == ANY || known.*field == measured.*field;
    });
}

/// Moves the cursor to the window's centre, and returns that point in the parent's client area.
static LPARAM autoclicker_point(HWND window, const fingerprint_t &measured)
{
    const int x = measured.x + measured.wx / 2;
    const int y = measured.y + measured.wy / 2;
    const RECT parent = window_getinfo(GetParent(window)).rcClient;
    SetCursorPos(parent.left + x, parent.top + y);
    return MAKELPARAM(x, y);
}

/// The installation waits for this thread, so this thread must not wait for ever for a stranger's window.
static void autoclicker_send(HWND window, UINT message, LPARAM lparam)
{
    SendMessageTimeoutW(window, message, 0, lparam, SMTO_ABORTIFHUNG, ANSWER_MS, nullptr);
}

static void autoclicker_press(HWND window, const fingerprint_t &known)
{
    SwitchToThisWindow(window, FALSE);
    autoclicker_point(window, fingerprint_measure(window));
    Sleep(SETTLE_MS);

    const fingerprint_t measured = fingerprint_measure(window);
    if (!IsWindow(window) || !fingerprint_matches(measured, known))
        return;
    HWND parent = GetParent(window);
    const LPARAM centre = autoclicker_point(window, measured);
    autoclicker_send(parent, WM_LBUTTONDOWN, centre);
    autoclicker_send(parent, WM_LBUTTONUP, centre);
    SetActiveWindow(window);
    autoclicker_send(window, BM_CLICK, 0);
    log_con("Autoclicker fired\n");
}

static void autoclicker_lognames(HWND window)
{
    wchar_t text[TEXT_MAX + 1];
    const auto read = [&](auto getter) { return getter(window, text, std::size(text)) ? text : L""; };
    log("Window %06X,%06X '%ws'\n", window, GetParent(window), read(GetWindowTextW));
    log("Class: '%ws'\n", read(GetClassNameW));
    log("RealClass: '%ws'\n", read(RealGetWindowClassW));
    log("\n");
}

static void autoclicker_loggeometry(const fingerprint_t &measured)
{
    log("* MainWindow (%d,%d) (%d,%d)\n", measured.parent_wx, measured.parent_wy, measured.client_wx,
        measured.client_wy);
    log("* Child (%d,%d,%d,%d)\n", measured.x, measured.y, measured.wx, measured.wy);
    log("\n");
}

static BOOL CALLBACK autoclicker_enumproc(HWND window, LPARAM walk)
{
    if (walk & WALK_DUMP)
        autoclicker_lognames(window);
    if (!(walk & WALK_DESCENDANTS)) {
        EnumChildWindows(window, autoclicker_enumproc, walk | WALK_DESCENDANTS);
        return TRUE;
    }

    const fingerprint_t measured = fingerprint_measure(window);
    if (walk & WALK_DUMP) {
        autoclicker_loggeometry(measured);
        return TRUE;
    }
    for (const fingerprint_t &known : autoclicker_fingerprints) {
        if (fingerprint_matches(measured, known))
            autoclicker_press(window, known);
    }
    return TRUE;
}

static unsigned __stdcall thread_autoclicker(void * /*argument*/)
{
    while (autoclicker_enabled) {
        EnumChildWindows(GetDesktopWindow(), autoclicker_enumproc, 0);
        Sleep(POLL_MS);
    }
    return 0;
}

HANDLE autoclicker_start()
{
    autoclicker_enabled = true;
    return thread_start(thread_autoclicker, nullptr);
}

void autoclicker_stop(HANDLE thread)
{
    autoclicker_enabled = false;
    thread_join(thread, L"driver_install", L"thr");
}

void autoclicker_logwindows()
{
    EnumChildWindows(GetDesktopWindow(), autoclicker_enumproc, WALK_DUMP);
}
