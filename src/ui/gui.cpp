#include "ui/gui.h"

#include "app/loader.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/resourceids.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "manager/layout.h"
#include "manager/viewport.h"
#include "ui/field.h"
#include "ui/image.h"
#include "ui/mainwnd.h"
#include "ui/popup.h"
#include "ui/window.h"
#include "vault/themekeys.h"

#include <span>

struct windowclass_t {
    const wchar_t *name;
    WNDPROC procedure;
    int icon; ///< 0 for none.
};

constexpr windowclass_t window_classes[] = {
    {CLASS_MAIN, wndproc_main, RES_APPICON},
    {CLASS_POPUP, wndproc_popup, 0},
    {CLASS_FIELD, wndproc_field, 0},
};

/// Stops at the first failure, and returns the classes that are registered.
static std::span<const windowclass_t> classes_register(HINSTANCE instance)
{
    size_t count = 0;
    for (const windowclass_t &entry : window_classes) {
        WNDCLASSEXW record = {};
        record.cbSize = sizeof record;
        record.lpfnWndProc = entry.procedure;
        record.hInstance = instance;
        record.hIcon = entry.icon ? LoadIconW(instance, MAKEINTRESOURCEW(entry.icon)) : nullptr;
        record.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        record.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        record.lpszClassName = entry.name;
        if (!RegisterClassExW(&record)) {
            log_err("ERROR in gui(): failed to register '%ws' class\n", entry.name);
            break;
        }
        count++;
    }
    return {window_classes, count};
}

/// Ctrl and Space choose the popup of the row under the mouse.
static void keys_track(const MSG *message)
{
    if (message->wParam != VK_CONTROL && message->wParam != VK_SPACE)
        return;

    bool *held = message->wParam == VK_CONTROL ? &ctrl_down : &space_down;
    if (message->message == WM_KEYDOWN && !(HIWORD(message->lParam) & KF_REPEAT)) {
        cursor_nudge();
        *held = true;
    } else if (message->message == WM_KEYUP) {
        popup_hide();
        *held = false;
    }
}

/// The folder monitors report while this thread waits alertably, and so never inside a message handler.
static void gui_loop()
{
    for (;;) {
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT,
                                        MWMO_ALERTABLE | MWMO_INPUTAVAILABLE);
            continue;
        }
        if (message.message == WM_QUIT)
            return;
        if (message.message == WM_SYSKEYDOWN && message.wParam == VK_MENU)
            continue;

        keys_track(&message);
        TranslateMessage(&message);
        DispatchMessageW(&message);

        // On a slow machine an animation never lets the queue run empty.
        if (message.message == WM_TIMER)
            SleepEx(0, TRUE);
    }
}

void gui(int show)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::span<const windowclass_t> registered = classes_register(instance);
    const scopeguard_t release([&] {
        images_free();
        for (const windowclass_t &entry : registered)
            unregisterclass_log(entry.name, instance, L"gui", entry.name);
    });
    if (registered.size() != std::size(window_classes))
        return;

    const std::wstring title = text_format(L"%s %s", PRODUCT_NAME, PRODUCT_REVISION);
    const SIZE frame = mainwnd_themeframe();
    hMain = CreateWindowExW(WS_EX_LAYERED, CLASS_MAIN, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            CW_USEDEFAULT, CW_USEDEFAULT, frame.cx, frame.cy, nullptr, nullptr, instance,
                            nullptr);
    if (!hMain) {
        log_err("ERROR in gui(): failed to create '%ws' window\n", CLASS_MAIN);
        return;
    }
    loader_windowready();

    {
        // No layout so far had a window to start its animation in.
        const lockguard_t guard(&sync);
        manager_layout(manager_cur);
    }
    ShowWindow(hMain, flags & FLAG_NOGUI ? SW_HIDE : show);
    gui_loop();
}
