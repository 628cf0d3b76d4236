// The commands of the main window. Panels, hot keys, selectors and menus all end in one of these.
#pragma once

/// The IDs of a device that its menu can address.
constexpr int MENU_IDS_MAX = 100;

/// A click on a checkbox flips its option at once. The checkbox's command then puts the option in force.
enum command_t : int {
    CMD_NONE = 0,

    /// Checkbox n stands for bit n of `filters`.
    CMD_FILTER_FIRST = 1,
    CMD_FILTER_LAST = 12,

    CMD_INSTALL = 13,
    CMD_SELECT_ALL = 14,
    CMD_SELECT_NONE = 15,
    CMD_EXPERT = 16, ///< Carried out at the click, where it is known whether Ctrl is held.
    CMD_LANG = 17,
    CMD_THEME = 18,
    CMD_OPENLOGS = 19,
    CMD_SNAPSHOT = 20,
    CMD_EXTRACT = 21,
    CMD_DRVDIR = 22,

    // The menu of a row.
    CMD_ROW_SCHEDULE = 23,
    CMD_ROW_SHOWALT = 24, ///< On the restore point: rolls back.
    CMD_ROW_OPENINF = 25,
    CMD_ROW_LOCATEINF = 26,

    // The menu of the system panel.
    CMD_EMULATE_32 = 27,
    CMD_EMULATE_64 = 28,
    CMD_DEVICEMANAGER = 29,
    CMD_DISABLEINSTALL = 30,
    CMD_NORESTOREPOINTS = 31,
    CMD_WINVER_FIRST = 32, ///< One for each of `os_names`.

    CMD_RESTOREPOINT = 38,
    CMD_REBOOT = 39,
    CMD_LINK_FIRST = 40, ///< One for each of `links`.

    // The menu of a row again: one for each ID of its device.
    CMD_COPYID_FIRST = 100,
    CMD_SEARCHID_FIRST = CMD_COPYID_FIRST + MENU_IDS_MAX,
    CMD_SEARCHID_LAST = CMD_SEARCHID_FIRST + MENU_IDS_MAX,
};

/// For WM_COMMAND, with the two halves of its wParam. The caller does not hold `sync`.
void command_run(int id, int code);
