#include "ui/menus.h"

#include "foundation/options.h"
#include "inventory/describe.h"
#include "manager/manager.h"
#include "manager/viewport.h"
#include "ui/commands.h"
#include "ui/launch.h"
#include "ui/popup.h"
#include "vault/vault.h"

void menu_add(HMENU menu, int command, const wchar_t *label, UINT state)
{
    AppendMenuW(menu, MF_STRING | state, command, label);
}

void menu_addseparator(HMENU menu)
{
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
}

HMENU menu_addsubmenu(HMENU menu, const wchar_t *label)
{
    const HMENU submenu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), label);
    return submenu;
}

void menu_show(HMENU menu, HWND clicked, POINT point)
{
    popup_hide();
    RECT frame = {};
    GetWindowRect(clicked, &frame);
    SetForegroundWindow(hMain);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, frame.left + point.x, frame.top + point.y, 0, hMain,
                   nullptr);
    DestroyMenu(menu);
}

static target_t shown_target()
{
    const lockguard_t guard(&sync);
    return state_target(manager_cur->matcher->state);
}

void contextmenu_sys(POINT point)
{
    const target_t shown = shown_target();
    const HMENU menu = CreatePopupMenu();

    const HMENU versions = menu_addsubmenu(menu, lang_text(STR_SYS_WINVER));
    int command = CMD_WINVER_FIRST;
    for (const osname_t &os : os_names)
        menu_add(versions, command++, os.name, menu_checkif(os.code == target_version(shown)));

    menu_add(menu, CMD_EMULATE_32, lang_text(STR_SYS_32), menu_checkif(shown.architecture == 0));
    menu_add(menu, CMD_EMULATE_64, lang_text(STR_SYS_64), menu_checkif(shown.architecture == 1));
    menu_addseparator(menu);
    menu_add(menu, CMD_DEVICEMANAGER, lang_text(STR_SYS_DEVICEMNG));
    menu_addseparator(menu);
    menu_add(menu, CMD_DISABLEINSTALL, lang_text(STR_SYS_DISINSTALL),
             menu_checkif(flags & FLAG_DISABLEINSTALL));
    menu_add(menu, CMD_NORESTOREPOINTS, lang_text(STR_SYS_DISRESTPNT),
             menu_checkif(flags & FLAG_NORESTOREPNT));
    menu_show(menu, hMain, point);
}

void linksmenu_show(POINT point)
{
    const HMENU menu = CreatePopupMenu();
    int command = CMD_LINK_FIRST;
    for (const link_t &link : links)
        menu_add(menu, command++, link.label);
    menu_show(menu, hMain, point);
}
