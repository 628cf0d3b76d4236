// The panels on the main window: what their rows are and where they stand. They keep no state; a checkbox
// shows an option.
#pragma once

#include "manager/manager.h"
#include "vault/langkeys.h"
#include "vault/themekeys.h"

#include <windows.h>

#include <optional>
#include <span>

/// Themes number these from 1.
enum panelid_t : int {
    PANELID_SYSTEM,
    PANELID_BUTTONS, ///< The background of the three big buttons.
    PANELID_SETTINGS,
    PANELID_TOOLS,
    PANELID_FOUND,
    PANELID_NOTFOUND,
    PANELID_VIEW,
    PANELID_VERSION,
    PANELID_INSTALL,
    PANELID_SELECT_ALL,
    PANELID_SELECT_NONE,
    PANELID_OPTIONS,
    PANELID_ABOUT,
    PANELID_COUNT
};

enum panelitemtype_t {
    PANELITEM_INERT, ///< Only makes room: it is neither drawn nor hit.
    PANELITEM_TEXT,
    PANELITEM_CHECKBOX,
    PANELITEM_BUTTON,
};

struct panelitem_t {
    panelitemtype_t type;
    langkey_t str; ///< The label; the key after it is the hint.
    int action;    ///< The command of a click.
};

struct panelhit_t {
    panelid_t panel;
    const panelitem_t *item;

    bool operator==(const panelhit_t &) const = default;
};

[[nodiscard]] std::span<const panelitem_t> panel_items(panelid_t panel);

/// The theme puts the selectors beside their labels rather than under them.
[[nodiscard]] bool panels_arecompact();

/// The panel's own value of a PANEL1_ key.
[[nodiscard]] int panel_pixels(panelid_t panel, themekey_t key);

/// False when the theme hides the panel, or it is for expert mode and that is off.
[[nodiscard]] bool panel_isshown(panelid_t panel);

/// In the main window's client area, like the points below.
[[nodiscard]] RECT panel_getrect(panelid_t panel);

/// The panel's row at a point; null for none.
[[nodiscard]] const panelitem_t *panel_hitscan(panelid_t panel, POINT point);

/// The row at a point, in the first panel that has one there.
[[nodiscard]] std::optional<panelhit_t> panels_hitscan(POINT point);

// The option behind the checkbox with that command. The caller holds `sync`.
[[nodiscard]] bool checkbox_ischecked(const manager_t *manager, int command);
void checkbox_flip(manager_t *manager, int command);

void panel_redraw(panelid_t panel);
