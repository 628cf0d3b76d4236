#include "ui/commands.h"

#include "foundation/options.h"
#include "install/install.h"
#include "inventory/describe.h"
#include "manager/layout.h"
#include "manager/selection.h"
#include "manager/viewport.h"
#include "ui/dialogs.h"
#include "ui/launch.h"
#include "ui/rowmenu.h"
#include "ui/selectors.h"

#include <iterator>

constexpr uint32_t FILTER_BITS = (2U << CMD_FILTER_LAST) - (1U << CMD_FILTER_FIRST);

static_assert(CMD_WINVER_FIRST + std::size(os_names) == CMD_RESTOREPOINT);

static void list_applyfilters(manager_t *manager)
{
    filters &= FILTER_BITS;
    manager_filter(manager, filters);
    manager_layout(manager);
}

static void command_fliprestorepoints()
{
    const lockguard_t guard(&sync);
    manager_t *manager = manager_cur;
    const bool allowed = !((flags ^= FLAG_NORESTOREPNT) & FLAG_NORESTOREPNT);
    manager->items[FIXEDITEM_RESTOREPOINT].visible = allowed ? VISIBLE_SHOWN : 0;
    // A tick on the hidden row would still create one.
    if (!allowed)
        set_rstpnt(manager, false);
    manager_layout(manager);
}

/// The filters and the selection. Ignores any other command.
static void command_changelist(int id)
{
    const lockguard_t guard(&sync);
    manager_t *manager = manager_cur;
    if (id >= CMD_FILTER_FIRST && id <= CMD_FILTER_LAST)
        list_applyfilters(manager);
    else if (id == CMD_SELECT_ALL)
        manager_selectall(manager);
    else if (id == CMD_SELECT_NONE)
        manager_selectnone(manager);
    else if (id == CMD_RESTOREPOINT)
        set_rstpnt(manager, manager->items[FIXEDITEM_RESTOREPOINT].checked);
    else
        return;

    redrawfield();
    redrawmainwnd();
}

static void command_install()
{
    if (install_state == INSTALL_IDLE)
        install_start(INSTALLMODE_INSTALL);
}

static void command_emulate(std::atomic<int32_t> *option, int32_t value)
{
    *option = value;
    viewport_rescan(RESCAN_FRESH);
}

/// Ignores what is not in one of the three menus.
static void command_runmenu(int id)
{
    const auto version = static_cast<size_t>(id - CMD_WINVER_FIRST);
    const auto link = static_cast<size_t>(id - CMD_LINK_FIRST);
    if (id == CMD_EMULATE_32 || id == CMD_EMULATE_64)
        command_emulate(&virtual_arch, id == CMD_EMULATE_32 ? 32 : 64);
    else if (id == CMD_DEVICEMANAGER)
        launch_devicemanager();
    else if (id == CMD_DISABLEINSTALL)
        flags ^= FLAG_DISABLEINSTALL;
    else if (id == CMD_NORESTOREPOINTS)
        command_fliprestorepoints();
    else if (version < std::size(os_names))
        command_emulate(&virtual_os_version, os_names[version].code);
    else if (link < std::size(links))
        launch_link(&links[link]);
    else
        rowmenu_run(id);
}

/// Ignores what is not on a panel.
static void command_runpanel(int id)
{
    switch (id) {
    case CMD_INSTALL: command_install(); break;
    case CMD_OPENLOGS: launch_logs(); break;
    case CMD_SNAPSHOT: opensnapshot(); break;
    case CMD_EXTRACT: extractto(); break;
    case CMD_DRVDIR: selectdrpdir(); break;
    // The tick only says how an installation that the user starts is to end; starting one takes Install.
    // Unticking ends the cycle that follows one.
    case CMD_REBOOT:
        if (!reboot_wanted)
            flags_set(FLAG_AUTOINSTALL, false);
        break;
    default: command_changelist(id); break;
    }
}

void command_run(int id, int code)
{
    command_runmenu(id);
    if (code == 0)
        command_runpanel(id);
    else if (code == CBN_SELCHANGE && id == CMD_LANG)
        lang_choose();
    else if (code == CBN_SELCHANGE && id == CMD_THEME)
        theme_choose();
}
