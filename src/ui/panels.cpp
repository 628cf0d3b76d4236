#include "ui/panels.h"

#include "foundation/options.h"
#include "manager/viewport.h"
#include "ui/commands.h"

#include <bit>

struct panel_t {
    std::span<const panelitem_t> items;
    bool expert = false;
};

constexpr panelitem_t item_text(langkey_t label)
{
    return {PANELITEM_TEXT, label, CMD_NONE};
}

constexpr panelitem_t item_filter(langkey_t label, uint32_t filter)
{
    return {PANELITEM_CHECKBOX, label, std::countr_zero(filter)};
}

constexpr panelitem_t item_blank = item_text(STR_EMPTY);
constexpr panelitem_t item_inert = {PANELITEM_INERT, STR_EMPTY, CMD_NONE};
constexpr panelitem_t item_expert = {PANELITEM_CHECKBOX, STR_EXPERT, CMD_EXPERT};

constexpr panelitem_t system_items[] = {item_text(STR_SHOW_SYSINFO), item_blank, item_blank};
constexpr panelitem_t buttons_items[] = {item_inert, item_inert, item_inert};
constexpr panelitem_t spaced_items[] = {item_text(STR_LANG), item_blank, item_text(STR_THEME), item_blank,
                                        item_expert};
constexpr panelitem_t compact_items[] = {item_text(STR_LANG), item_text(STR_THEME), item_expert};
constexpr panelitem_t tools_items[] = {
    {PANELITEM_BUTTON, STR_OPENLOGS, CMD_OPENLOGS},
    {PANELITEM_BUTTON, STR_SNAPSHOT, CMD_SNAPSHOT},
    {PANELITEM_BUTTON, STR_EXTRACT, CMD_EXTRACT},
    {PANELITEM_BUTTON, STR_DRVDIR, CMD_DRVDIR},
};
constexpr panelitem_t found_items[] = {
    item_text(STR_SHOW_FOUND),
    item_filter(STR_SHOW_MISSING, FILTER_SHOW_MISSING),
    item_filter(STR_SHOW_NEWER, FILTER_SHOW_NEWER),
    item_filter(STR_SHOW_CURRENT, FILTER_SHOW_CURRENT),
    item_filter(STR_SHOW_OLD, FILTER_SHOW_OLD),
    item_filter(STR_SHOW_BETTER, FILTER_SHOW_BETTER),
    item_filter(STR_SHOW_WORSE_RANK, FILTER_SHOW_WORSE_RANK),
};
constexpr panelitem_t notfound_items[] = {
    item_text(STR_SHOW_NOTFOUND),
    item_filter(STR_SHOW_NF_MISSING, FILTER_SHOW_NF_MISSING),
    item_filter(STR_SHOW_NF_UNKNOWN, FILTER_SHOW_NF_UNKNOWN),
    item_filter(STR_SHOW_NF_STANDARD, FILTER_SHOW_NF_STANDARD),
};
constexpr panelitem_t view_items[] = {
    item_filter(STR_SHOW_ONE, FILTER_SHOW_ONE),
    item_filter(STR_SHOW_DUP, FILTER_SHOW_DUP),
    item_filter(STR_SHOW_INVALID, FILTER_SHOW_INVALID),
};
constexpr panelitem_t blank_items[] = {item_blank};
constexpr panelitem_t install_items[] = {{PANELITEM_BUTTON, STR_INSTALL, CMD_INSTALL}};
constexpr panelitem_t selectall_items[] = {{PANELITEM_BUTTON, STR_SELECT_ALL, CMD_SELECT_ALL}};
constexpr panelitem_t selectnone_items[] = {{PANELITEM_BUTTON, STR_SELECT_NONE, CMD_SELECT_NONE}};
constexpr panelitem_t options_items[] = {
    item_text(STR_OPTIONS),
    {PANELITEM_CHECKBOX, STR_RESTOREPOINT, CMD_RESTOREPOINT},
    {PANELITEM_CHECKBOX, STR_REBOOT, CMD_REBOOT},
};

// In the order of panelid_t.
constexpr panel_t panels[] = {
    {.items = system_items},
    {.items = buttons_items},
    {.items = spaced_items},
    {.items = tools_items, .expert = true},
    {.items = found_items, .expert = true},
    {.items = notfound_items, .expert = true},
    {.items = view_items, .expert = true},
    {.items = blank_items},
    {.items = install_items},
    {.items = selectall_items},
    {.items = selectnone_items},
    {.items = options_items},
    {.items = blank_items},
};
static_assert(std::size(panels) == PANELID_COUNT);

bool panels_arecompact()
{
    return theme_pixels(PANEL_LIST_OFSX) != 0;
}

std::span<const panelitem_t> panel_items(panelid_t panel)
{
    return panel == PANELID_SETTINGS && panels_arecompact() ? compact_items : panels[panel].items;
}

int panel_pixels(panelid_t panel, themekey_t key)
{
    return theme_pixels(key + panel * THEME_PANEL_STRIDE);
}

bool panel_isshown(panelid_t panel)
{
    return panel_pixels(panel, PANEL1_WY) != 0 && (expertmode || !panels[panel].expert);
}

RECT panel_getrect(panelid_t panel)
{
    const int offset = panel_pixels(panel, PANEL1_OFSX);
    const int x = mainwnd_getx(offset);
    const int y = mainwnd_gety(panel_pixels(panel, PANEL1_OFSY));
    const int wx = mainwnd_getwx(panel_pixels(panel, PANEL1_WX), offset);
    const int count = std::ssize(panel_items(panel));
    const int wy = (panel_pixels(panel, PANEL1_WY) + 1) * count + 2 * theme_pixels(PNLITEM_OFSY);
    return {x, y, x + wx, y + wy};
}

const panelitem_t *panel_hitscan(panelid_t panel, POINT point)
{
    if (!panel_isshown(panel))
        return nullptr;

    const RECT rect = panel_getrect(panel);
    const int margin = theme_pixels(PNLITEM_OFSX);
    if (point.x < rect.left + margin || point.x > rect.right - margin)
        return nullptr;

    const std::span<const panelitem_t> items = panel_items(panel);
    const int row_wy = panel_pixels(panel, PANEL1_WY);
    const int dy = point.y - rect.top - theme_pixels(PNLITEM_OFSY);
    return dy >= 0 && dy < std::ssize(items) * row_wy ? &items[dy / row_wy] : nullptr;
}

std::optional<panelhit_t> panels_hitscan(POINT point)
{
    for (int index = 0; index < PANELID_COUNT; index++) {
        const auto panel = static_cast<panelid_t>(index);
        const panelitem_t *item = panel_hitscan(panel, point);
        if (item && item->type != PANELITEM_INERT)
            return panelhit_t{panel, item};
    }
    return std::nullopt;
}

bool checkbox_ischecked(const manager_t *manager, int command)
{
    switch (command) {
    case CMD_EXPERT: return expertmode;
    case CMD_RESTOREPOINT: return manager->items[FIXEDITEM_RESTOREPOINT].checked;
    case CMD_REBOOT: return reboot_wanted;
    default: return filters & (1U << command);
    }
}

void checkbox_flip(manager_t *manager, int command)
{
    const bool checked = !checkbox_ischecked(manager, command);
    switch (command) {
    case CMD_EXPERT: expertmode = checked; break;
    case CMD_RESTOREPOINT: manager->items[FIXEDITEM_RESTOREPOINT].checked = checked; break;
    case CMD_REBOOT: reboot_wanted = checked; break;
    default: filters ^= 1U << command; break;
    }
    redrawmainwnd();
}

void panel_redraw(panelid_t panel)
{
    const RECT rect = panel_getrect(panel);
    if (hMain)
        InvalidateRect(hMain, &rect, FALSE);
}
