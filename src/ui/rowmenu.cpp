/*
 * Builds the context menu of the aimed row, shows it, and later carries out the command that was
 * chosen. The link between these steps is `menu_row`: commands carry no row of their own, so it
 * must keep its value from the click until the command arrives. `menu_open` protects it while the
 * menu is up. Each access to the manager takes `sync` for itself and looks the row up again, since
 * the list may have changed in between.
 */
#include "ui/rowmenu.h"

#include "foundation/guard.h"
#include "inventory/device.h"
#include "manager/selection.h"
#include "manager/viewport.h"
#include "ui/commands.h"
#include "ui/launch.h"
#include "ui/menus.h"
#include "vault/vault.h"

#include <algorithm>

constexpr int32_t NO_ROW = -1;
// Counted after the ampersands have been doubled.
constexpr size_t ID_LABEL_MAX = 511;

static int32_t menu_row = NO_ROW;
static bool menu_open;

/// A single ampersand would underline the next letter instead of being shown.
static std::wstring menu_escape(std::wstring_view text)
{
    std::wstring label;
    // "VEN_8086&DEV_1234" becomes "VEN_8086&&DEV_1234", which the menu shows with one ampersand.
    for (const wchar_t letter : text)
        label.append(letter == L'&' ? 2 : 1, letter);
    return label.substr(0, ID_LABEL_MAX);
}

/// The hardware and then the compatible IDs of the row's device, as far as commands can address them.
static std::vector<std::wstring_view> drvitem_getids(const manager_t *manager, const drvitem_t *row)
{
    // The views do not own their text, so callers hold `sync` while they use them. The cut keeps
    // the numbers of one submenu from running into the next range of commands.
    std::vector<std::wstring_view> ids = device_getallids(row->devicematch->device, manager->matcher->state);
    if (ids.size() > MENU_IDS_MAX)
        ids.resize(MENU_IDS_MAX);
    return ids;
}

// The ID at position n gets the first command plus n. rowmenu_run recovers n as `command %
// MENU_IDS_MAX`, which works only while both first commands are multiples of MENU_IDS_MAX.
static void rowmenu_addids(HMENU menu, langkey_t label, int command, std::span<const std::wstring_view> ids)
{
    const HMENU submenu = menu_addsubmenu(menu, lang_text(label));
    for (const std::wstring_view id : ids)
        menu_add(submenu, command++, menu_escape(id).c_str());
}

static HMENU rowmenu_fordevice(const manager_t *manager, const drvitem_t *row)
{
    const HMENU menu = CreatePopupMenu();
    menu_add(menu, CMD_ROW_SCHEDULE, lang_text(STR_CONT_INSTALL), menu_checkif(row->checked));
    menu_add(menu, CMD_ROW_SHOWALT, lang_text(STR_CONT_SHOWALT),
             menu_checkif(row->visible & VISIBLE_EXPANDED));
    menu_addseparator(menu);

    const std::vector<std::wstring_view> ids = drvitem_getids(manager, row);
    rowmenu_addids(menu, STR_CONT_HWID_SEARCH, CMD_SEARCHID_FIRST, ids);
    rowmenu_addids(menu, STR_CONT_HWID_CLIP, CMD_COPYID_FIRST, ids);
    menu_addseparator(menu);

    const UINT inf_state = row->devicematch->driver ? 0 : MF_GRAYED;
    menu_add(menu, CMD_ROW_OPENINF, lang_text(STR_CONT_OPENINF), inf_state);
    menu_add(menu, CMD_ROW_LOCATEINF, lang_text(STR_CONT_LOCATEINF), inf_state);
    return menu;
}

/// Null for a row without a menu.
static HMENU rowmenu_create(int32_t index)
{
    // Released on return, so `sync` is not held while the menu is open.
    const lockguard_t guard(&sync);
    if (const drvitem_t *row = manager_getdevicerow(manager_cur, index))
        return rowmenu_fordevice(manager_cur, row);
    if (index != FIXEDITEM_RESTOREPOINT)
        return nullptr;

    const HMENU menu = CreatePopupMenu();
    menu_add(menu, CMD_ROW_SCHEDULE, lang_text(STR_REST_SCHEDULE),
             menu_checkif(manager_cur->items[index].checked));
    menu_add(menu, CMD_ROW_SHOWALT, lang_text(STR_REST_ROLLBACK));
    return menu;
}

void rowmenu_aim(int32_t index)
{
    // Clicks that arrive while the menu is up must not redirect its commands. Any negative index
    // is stored as NO_ROW, so -5 becomes -1.
    if (!menu_open)
        menu_row = std::max(index, NO_ROW);
}

void contextmenu_item(POINT point)
{
    const HMENU menu = menu_open ? nullptr : rowmenu_create(menu_row);
    if (!menu)
        return;

    // Set for the whole time that menu_show runs, because messages handled meanwhile can reach
    // rowmenu_aim and rowmenu_cancel.
    menu_open = true;
    menu_show(menu, hField, point);
    menu_open = false;
}

void rowmenu_cancel()
{
    // Closing the menu does not recall a command already posted; rowmenu_run drops that one
    // because the row is gone.
    menu_row = NO_ROW;
    if (menu_open)
        EndMenu();
}

// The change and the request to redraw happen under one lock.
static void rowmenu_change(void (*change)(manager_t *manager, int32_t index))
{
    const lockguard_t guard(&sync);
    change(manager_cur, menu_row);
    redrawfield();
}

/// Empty for a device without a driver.
static std::wstring rowmenu_infpath()
{
    const lockguard_t guard(&sync);
    const drvitem_t *row = manager_getdevicerow(manager_cur, menu_row);
    if (!row || !row->devicematch->driver)
        return {};

    const state_t *state = manager_cur->matcher->state;
    return std::wstring(state_gettext(state, state->windir)) +
           state_gettext(state, row->devicematch->driver->InfPath);
}

/// Empty past the last one.
static std::wstring drvitem_nthid(int32_t index, size_t n)
{
    const lockguard_t guard(&sync);
    const drvitem_t *row = manager_getdevicerow(manager_cur, index);
    if (!row)
        return {};

    const std::vector<std::wstring_view> ids = drvitem_getids(manager_cur, row);
    // Copies the ID before the lock is released.
    return std::wstring(n < ids.size() ? ids[n] : L"");
}

static void clipboard_set(const std::wstring &text)
{
    // Windows documents that a clipboard opened without an owner takes no data.
    if (!OpenClipboard(hMain))
        return;
    const scopeguard_t close([] { CloseClipboard(); });

    // Includes the terminator: 3 characters need (3 + 1) * 2 = 8 bytes.
    const size_t size = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return;
    memcpy(GlobalLock(block), text.c_str(), size);
    GlobalUnlock(block);

    // Emptying also makes hMain the owner. Once SetClipboardData succeeds, the block belongs to
    // the system and must not be freed here.
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, block))
        GlobalFree(block);
}

void rowmenu_run(int command)
{
    if (menu_row == NO_ROW)
        return;

    if (command == CMD_ROW_SCHEDULE)
        rowmenu_change(manager_toggle);
    else if (command == CMD_ROW_SHOWALT && menu_row == FIXEDITEM_RESTOREPOINT)
        launch_systemrestore();
    else if (command == CMD_ROW_SHOWALT)
        rowmenu_change(manager_expand);
    else if (command == CMD_ROW_OPENINF)
        launch_openinf(rowmenu_infpath());
    else if (command == CMD_ROW_LOCATEINF)
        launch_locateinf(rowmenu_infpath());
    else if (command >= CMD_COPYID_FIRST && command < CMD_SEARCHID_FIRST)
        clipboard_set(drvitem_nthid(menu_row, command % MENU_IDS_MAX));
    else if (command >= CMD_SEARCHID_FIRST && command <= CMD_SEARCHID_LAST)
        launch_catalogsearch(drvitem_nthid(menu_row, command % MENU_IDS_MAX));
}
