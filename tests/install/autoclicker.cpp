#include "install/autoclicker.h"

#include "foundation/guard.h"
#include "foundation/text.h"
#include "support/logcapture.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

/// A frameless window of the height that the third fingerprint asks for, with one button.
struct dialog_t {
    dialog_t(int top, int button_y);
    ~dialog_t() { DestroyWindow(window); }

    HWND window;
    HWND button;
    int clicks = 0;
};

static LRESULT CALLBACK dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED)
        reinterpret_cast<dialog_t *>(GetWindowLongPtrW(window, GWLP_USERDATA))->clicks++;
    return DefWindowProcW(window, message, wparam, lparam);
}

dialog_t::dialog_t(int top, int button_y)
{
    WNDCLASSW kind = {};
    kind.lpfnWndProc = dialog_proc;
    kind.lpszClassName = L"Question";
    RegisterClassW(&kind);
    window = CreateWindowW(L"Question", L"Go on?", WS_POPUP | WS_VISIBLE, 100, top, 333, 212, nullptr,
                           nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    button = CreateWindowW(L"Button", L"Yes", WS_CHILD | WS_VISIBLE, 40, button_y, 94, 23, window, nullptr,
                           nullptr, nullptr);
}

static bool pump_until(const std::function<bool()> &condition)
{
    return wait_until([&] {
        for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);)
            DispatchMessageW(&message);
        return condition();
    });
}

static bool cursor_isover(HWND window)
{
    POINT cursor;
    RECT area;
    return GetCursorPos(&cursor) && GetWindowRect(window, &area) && PtInRect(&area, cursor);
}

TEST_CASE("a button with a known fingerprint is pressed, but not one a pixel off or one that moves away")
{
    logcapture_t log;
    SetCursorPos(0, 0);
    const dialog_t near_miss(0, 119);
    const dialog_t moving(250, 118);
    HANDLE clicker = autoclicker_start();
    const scopeguard_t stop([&] { autoclicker_stop(clicker); });

    REQUIRE(pump_until([&] { return cursor_isover(moving.button); }));
    MoveWindow(moving.button, 40, 150, 94, 23, TRUE);

    const dialog_t known(500, 118);
    CHECK(pump_until([&] { return known.clicks > 0; }));
    CHECK(pump_until([&] { return contains(logcapture_take(&log), "Autoclicker fired\n"); }));
    CHECK(near_miss.clicks == 0);
    CHECK(moving.clicks == 0);
}

TEST_CASE("the dump gives a window's names and its fingerprint, and presses nothing")
{
    logcapture_t log;
    const dialog_t dialog(100, 118);
    autoclicker_logwindows();
    CHECK(contains(logcapture_take(&log),
                   text_format("Window %06X,%06X 'Yes'\nClass: 'Button'\nRealClass: 'Button'\n\n"
                               "* MainWindow (333,212) (333,212)\n* Child (40,118,94,23)\n\n",
                               dialog.button, dialog.window)));
    CHECK(dialog.clicks == 0);
}
