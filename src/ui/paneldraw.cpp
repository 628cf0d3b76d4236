#include "ui/paneldraw.h"

#include "foundation/product.h"
#include "foundation/text.h"
#include "inventory/describe.h"
#include "manager/selection.h"
#include "manager/viewport.h"
#include "ui/draw.h"
#include "ui/panels.h"
#include "ui/window.h"
#include "vault/vault.h"

// The columns of the system panel. A narrow panel cuts the later ones off.
constexpr int COLUMN_INDENT = 10;
constexpr int COLUMN_BOARD = 150;
constexpr int COLUMN_ENVIRONMENT = 300;
constexpr int COLUMN_FOLDERS = 410;

/// A row of a panel, at its place inside the margins.
struct panelrow_t {
    panelid_t panel;
    const panelitem_t *item;
    int left;
    int right;
    int top;
    bool hover;
};

static void panel_text(HDC hdc, int x, int y, std::wstring_view text)
{
    drawtext(hdc, x, y, theme_number(CHKBOX_TEXT_COLOR), text);
}

static int panel_getbox(panelid_t panel)
{
    return BOX_PANEL1 + panel * (BOX_PANEL2 - BOX_PANEL1);
}

/// These have no box of their own around the button.
static bool panel_isbutton(panelid_t panel)
{
    return panel >= PANELID_INSTALL && panel <= PANELID_SELECT_NONE;
}

static void panelrow_drawcheckbox(HDC hdc, const manager_t *manager, const panelrow_t *row)
{
    const int size = theme_pixels(CHKBOX_SIZE) - 1;
    drawcheckbox(hdc, row->left - 1, row->top, size, size, checkbox_ischecked(manager, row->item->action),
                 row->hover);
    drawtext(hdc, row->left + theme_pixels(CHKBOX_TEXT_OFSX), row->top,
             theme_number(row->hover ? CHKBOX_TEXT_COLOR_H : CHKBOX_TEXT_COLOR), lang_text(row->item->str));
}

static void panelrow_drawbutton(HDC hdc, const manager_t *manager, const panelrow_t *row)
{
    const bool own_look = panel_isbutton(row->panel) && panel_pixels(row->panel, PANEL1_OUTLINE_WIDTH) < 0;
    const int box = own_look ? panel_getbox(row->panel) : BOX_BUTTON;
    const int wy = panel_pixels(row->panel, PANEL1_WY);
    box_draw(hdc, row->left, row->top, row->right, row->top + wy, box + row->hover);

    std::wstring label = lang_text(row->item->str);
    if (row->panel == PANELID_INSTALL)
        label += text_format(L" (%d)", manager_countpending(manager));
    panel_text(hdc, row->left + wy / 2, row->top + (wy - theme_pixels(FONT_SIZE) - 2) / 2, label);
}

static void panelrow_draw(HDC hdc, const manager_t *manager, const panelrow_t *row)
{
    switch (row->item->type) {
    case PANELITEM_TEXT: panel_text(hdc, row->left, row->top, lang_text(row->item->str)); break;
    case PANELITEM_CHECKBOX: panelrow_drawcheckbox(hdc, manager, row); break;
    case PANELITEM_BUTTON: panelrow_drawbutton(hdc, manager, row); break;
    case PANELITEM_INERT: break;
    }
}

static void panel_drawsystem(HDC hdc, const state_t *state, POINT origin, int wx)
{
    const auto cell = [&](int line, int column, std::wstring_view text) {
        panel_text(hdc, origin.x + column, origin.y + line * theme_pixels(PNLITEM_WY), text);
    };
    const wchar_t *product = state_gettext(state, state->product);
    const bool board_fits = wx >= COLUMN_BOARD + COLUMN_INDENT;

    cell(1, COLUMN_INDENT, text_format(L"%s (%d-bit)", get_winverstr(state), state->architecture ? 64 : 32));
    cell(2, COLUMN_INDENT, board_fits ? state_getupdate(state) : product);

    cell(0, COLUMN_BOARD, lang_text(STR_SYSINF_MOTHERBOARD));
    cell(1, COLUMN_BOARD + COLUMN_INDENT, product);
    cell(2, COLUMN_BOARD + COLUMN_INDENT,
         text_format(L"%s: %s", lang_text(STR_SYSINF_TYPE),
                     lang_text(state->is_laptop ? STR_SYSINF_LAPTOP : STR_SYSINF_DESKTOP)));

    cell(0, COLUMN_ENVIRONMENT, lang_text(STR_SYSINF_ENVIRONMENT));
    cell(1, COLUMN_ENVIRONMENT + COLUMN_INDENT, lang_text(STR_SYSINF_WINDIR));
    cell(1, COLUMN_FOLDERS, state_gettext(state, state->windir));
    cell(2, COLUMN_ENVIRONMENT + COLUMN_INDENT, lang_text(STR_SYSINF_TEMP));
    cell(2, COLUMN_FOLDERS, state_gettext(state, state->temp));
}

static std::wstring build_label(const state_t *state)
{
    return text_format(L"%s (%s)", PRODUCT_REVISION, date_tostr(state, &PRODUCT_DATE).c_str());
}

static void panel_draw(HDC hdc, const manager_t *manager, panelid_t panel, POINT cursor)
{
    const RECT rect = panel_getrect(panel);
    if (!panel_isshown(panel) || rect.right < rect.left)
        return;

    const dcguard_t unclip(hdc);
    if (!panel_isbutton(panel)) {
        box_draw(hdc, rect.left, rect.top, rect.right, rect.bottom, panel_getbox(panel));
        IntersectClipRect(hdc, rect.left, rect.top, rect.right, rect.bottom);
    }

    const int margin = theme_pixels(PNLITEM_OFSX);
    const POINT origin = {rect.left + margin, rect.top + theme_pixels(PNLITEM_OFSY)};
    if (panel == PANELID_SYSTEM)
        panel_drawsystem(hdc, manager->matcher->state, origin, rect.right - rect.left);
    if (panel == PANELID_VERSION)
        panel_text(hdc, origin.x, origin.y, build_label(manager->matcher->state));

    const panelitem_t *hovered = panel_hitscan(panel, cursor);
    int y = origin.y;
    for (const panelitem_t &item : panel_items(panel)) {
        const panelrow_t row = {panel, &item, origin.x, rect.right - margin, y, &item == hovered};
        panelrow_draw(hdc, manager, &row);
        y += theme_pixels(PNLITEM_WY);
    }
}

void panels_draw(HDC hdc, const manager_t *manager, POINT cursor)
{
    // The version follows the bottom edge, and in a low window slides under the other panels.
    panel_draw(hdc, manager, PANELID_VERSION, cursor);
    for (int panel = 0; panel < PANELID_COUNT; panel++) {
        if (panel != PANELID_VERSION)
            panel_draw(hdc, manager, static_cast<panelid_t>(panel), cursor);
    }
}
