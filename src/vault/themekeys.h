// The keys of the theme vault: every size, position, colour, font and bitmap of the interface.
#pragma once

// clang-format off

/// The seven keys of a box, in the order of `boxkey_t`.
#define THEME_BOX_KEYS(KEY, prefix, suffix) \
    KEY(prefix##_INSIDE_COLOR##suffix) KEY(prefix##_OUTLINE_COLOR##suffix) \
    KEY(prefix##_OUTLINE_WIDTH##suffix) KEY(prefix##_OUTLINE_ROUND##suffix) \
    KEY(prefix##_BITMAP_FILENAME##suffix) KEY(prefix##_BITMAP_ANCHOR##suffix) \
    KEY(prefix##_BITMAP_FILL##suffix)

/// A panel's place and size, its box, and its box under the mouse.
#define THEME_PANEL_KEYS(KEY, panel) \
    KEY(panel##_OFSX) KEY(panel##_OFSY) KEY(panel##_WX) KEY(panel##_WY) \
    THEME_BOX_KEYS(KEY, panel, ) THEME_BOX_KEYS(KEY, panel, _H)

/// A row style's box, its box under the mouse, and the colours of its two lines of text.
#define THEME_ROWSTYLE_KEYS(KEY, style) \
    THEME_BOX_KEYS(KEY, DRVITEM, style) THEME_BOX_KEYS(KEY, DRVITEM, style##_H) \
    KEY(DRVITEM_TEXT1_COLOR##style) KEY(DRVITEM_TEXT2_COLOR##style)

/// Every key, in the order of its id. A CONSTANT is a key that only theme files use, as a name for a number.
#define THEME_KEYS(KEY, CONSTANT) \
    KEY(THEME_NAME) \
    /* Anchors and fills of bitmaps */ \
    CONSTANT(top_left) CONSTANT(top_right) CONSTANT(bottom_left) CONSTANT(bottom_right) \
    CONSTANT(center_top) CONSTANT(center_bottom) CONSTANT(center_left) CONSTANT(center_right) \
    CONSTANT(center) \
    CONSTANT(none) CONSTANT(htile) CONSTANT(vtile) CONSTANT(htile_vtile) \
    CONSTANT(hstr_vstr) CONSTANT(hstr) CONSTANT(vstr) CONSTANT(htile_vstr) CONSTANT(vtile_hstr) \
    CONSTANT(hstra) CONSTANT(vstra) CONSTANT(htile_vstra) CONSTANT(vtile_hstra) \
    /* Font */ \
    KEY(FONT_NAME) KEY(FONT_SIZE) \
    /* Main window */ \
    KEY(MAINWND_TRANSPARENCY) KEY(MAINWND_TEXT_COLOR) \
    KEY(MAINWND_WX) KEY(MAINWND_WY) KEY(MAINWND_MINX) KEY(MAINWND_MINY) \
    THEME_BOX_KEYS(KEY, MAINWND, ) \
    /* Popup */ \
    KEY(POPUP_TRANSPARENCY) KEY(POPUP_TEXT_COLOR) \
    KEY(POPUP_OFSX) KEY(POPUP_OFSY) KEY(POPUP_WX) KEY(POPUP_WY) \
    THEME_BOX_KEYS(KEY, POPUP, ) \
    KEY(POPUP_HWID_COLOR) KEY(POPUP_CMP_BETTER_COLOR) KEY(POPUP_CMP_INVALID_COLOR) \
    KEY(POPUP_LST_BETTER_COLOR) KEY(POPUP_LST_WORSE_COLOR) KEY(POPUP_LST_INVALID_COLOR) \
    /* Progress bar, running and stopping */ \
    THEME_BOX_KEYS(KEY, PROGR, ) THEME_BOX_KEYS(KEY, PROGR_S, ) \
    /* Panels */ \
    KEY(PANEL_LIST_OFSX) THEME_PANEL_KEYS(KEY, PANEL) \
    THEME_PANEL_KEYS(KEY, PANEL1) THEME_PANEL_KEYS(KEY, PANEL2) THEME_PANEL_KEYS(KEY, PANEL3) \
    THEME_PANEL_KEYS(KEY, PANEL4) THEME_PANEL_KEYS(KEY, PANEL5) THEME_PANEL_KEYS(KEY, PANEL6) \
    THEME_PANEL_KEYS(KEY, PANEL7) THEME_PANEL_KEYS(KEY, PANEL8) THEME_PANEL_KEYS(KEY, PANEL9) \
    THEME_PANEL_KEYS(KEY, PANEL10) THEME_PANEL_KEYS(KEY, PANEL11) THEME_PANEL_KEYS(KEY, PANEL12) \
    THEME_PANEL_KEYS(KEY, PANEL13) \
    /* Rows of the panels */ \
    KEY(PNLITEM_OFSX) KEY(PNLITEM_OFSY) KEY(PNLITEM_WY) \
    KEY(CHKBOX_TEXT_OFSX) KEY(CHKBOX_TEXT_COLOR) KEY(CHKBOX_TEXT_COLOR_H) KEY(CHKBOX_SIZE) \
    KEY(BUTTON_BITMAP_CHECKED) KEY(BUTTON_BITMAP_CHECKED_H) \
    KEY(BUTTON_BITMAP_UNCHECKED) KEY(BUTTON_BITMAP_UNCHECKED_H) \
    THEME_BOX_KEYS(KEY, BUTTON, ) THEME_BOX_KEYS(KEY, BUTTON, _H) \
    /* Driver list */ \
    KEY(DRVLIST_OFSX) KEY(DRVLIST_OFSY) KEY(DRVLIST_WX) KEY(DRVLIST_WY) \
    THEME_BOX_KEYS(KEY, DRVLIST, ) \
    /* Rows of the list */ \
    KEY(DRVITEM_WX) KEY(DRVITEM_WY) KEY(DRVITEM_OFSX) KEY(DRVITEM_OFSY) \
    KEY(DRVITEM_LINE_INTEND) KEY(DRVITEM_LINE_COLOR) KEY(DRVITEM_LINE_WIDTH) \
    KEY(DRVITEM_DIST_Y0) KEY(DRVITEM_DIST_Y1) \
    KEY(ITEM_CHECKBOX_OFS_X) KEY(ITEM_CHECKBOX_OFS_Y) KEY(ITEM_CHECKBOX_SIZE) \
    KEY(ITEM_ICON_OFS_X) KEY(ITEM_ICON_OFS_Y) KEY(ITEM_ICON_SIZE) \
    KEY(ITEM_TEXT_OFS_X) KEY(ITEM_TEXT_OFS_Y) KEY(ITEM_TEXT_DIST_Y) \
    KEY(ITEM_EXPAND_UP) KEY(ITEM_EXPAND_UP_H) KEY(ITEM_EXPAND_DOWN) KEY(ITEM_EXPAND_DOWN_H) \
    /* Row styles: generic; information, up to date, drive-root warning */ \
    THEME_ROWSTYLE_KEYS(KEY, ) \
    THEME_ROWSTYLE_KEYS(KEY, _IF) THEME_ROWSTYLE_KEYS(KEY, _IU) THEME_ROWSTYLE_KEYS(KEY, _VR) \
    /* In progress, done, done with a restart, failed */ \
    THEME_ROWSTYLE_KEYS(KEY, _D0) THEME_ROWSTYLE_KEYS(KEY, _D1) THEME_ROWSTYLE_KEYS(KEY, _D2) \
    THEME_ROWSTYLE_KEYS(KEY, _DE) \
    /* A better, same or worse candidate of a newer, the current or an older date */ \
    THEME_ROWSTYLE_KEYS(KEY, _BN) THEME_ROWSTYLE_KEYS(KEY, _SN) THEME_ROWSTYLE_KEYS(KEY, _WN) \
    THEME_ROWSTYLE_KEYS(KEY, _BC) THEME_ROWSTYLE_KEYS(KEY, _SC) THEME_ROWSTYLE_KEYS(KEY, _WC) \
    THEME_ROWSTYLE_KEYS(KEY, _BO) THEME_ROWSTYLE_KEYS(KEY, _SO) THEME_ROWSTYLE_KEYS(KEY, _WO) \
    /* Driver missing, invalid candidate, duplicate */ \
    THEME_ROWSTYLE_KEYS(KEY, _MS) THEME_ROWSTYLE_KEYS(KEY, _IN) THEME_ROWSTYLE_KEYS(KEY, _DP) \
    /* No candidate, for a device whose driver is missing, unknown or standard */ \
    THEME_ROWSTYLE_KEYS(KEY, _NM) THEME_ROWSTYLE_KEYS(KEY, _NU) THEME_ROWSTYLE_KEYS(KEY, _NS)

enum themekey_t : int {
#define THEME_KEY_ID(name) name,
#define THEME_CONSTANT_ID(name) THEME_CONSTANT_##name,
    THEME_KEYS(THEME_KEY_ID, THEME_CONSTANT_ID)
#undef THEME_CONSTANT_ID
#undef THEME_KEY_ID
    THEME_KEY_COUNT
};

// clang-format on

/// Where each key of a box stands, counted from the box's first key.
enum boxkey_t : int {
    BOXKEY_INSIDE_COLOR,
    BOXKEY_OUTLINE_COLOR,
    BOXKEY_OUTLINE_WIDTH,
    BOXKEY_OUTLINE_ROUND,
    BOXKEY_BITMAP_FILENAME,
    BOXKEY_BITMAP_ANCHOR,
    BOXKEY_BITMAP_FILL,
    BOXKEY_COUNT
};

/// The distance from a key of one panel to the same key of the next.
constexpr int THEME_PANEL_STRIDE = PANEL2_OFSX - PANEL1_OFSX;

static_assert(FONT_NAME == 23 && PANEL1_OFSX == 90 && THEME_PANEL_STRIDE == 18 && PNLITEM_OFSX == 324);
static_assert(DRVITEM_INSIDE_COLOR == 382 && DRVITEM_INSIDE_COLOR_BN == 510 && THEME_KEY_COUNT == 750);
