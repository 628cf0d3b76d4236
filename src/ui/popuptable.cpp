#include "ui/popuptable.h"

#include "foundation/text.h"
#include "inventory/describe.h"
#include "inventory/device.h"
#include "manager/viewport.h"
#include "ui/draw.h"
#include "ui/textdata.h"
#include "vault/vault.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>

constexpr int TABLE_ROW_WY = 12;
constexpr int TABLE_HEADING_X = 10;
constexpr COLORREF HIGHLIGHT_FILL = 0xFFFFFF;
constexpr COLORREF HIGHLIGHT_OUTLINE = 0x000000;

enum column_t {
    COLUMN_INDEX,
    COLUMN_COMPAT,
    COLUMN_SCORE,
    COLUMN_DATE,
    COLUMN_DECORSCORE,
    COLUMN_FOLDERSCORE,
    COLUMN_STATUS,
    COLUMN_SECTION,
    COLUMN_PACK,
    COLUMN_CHECKSUM,
    COLUMN_INF,
    COLUMN_PROVIDER,
    COLUMN_VERSION,
    COLUMN_ID,
    COLUMN_DESCRIPTION,
    COLUMN_COUNT
};

using columnwidths_t = std::array<int, COLUMN_COUNT>;

struct tablerow_t {
    std::array<std::wstring, COLUMN_COUNT> cells;
    themekey_t color;
    bool highlighted;
};

static std::wstring cell(std::wstring_view text)
{
    return std::wstring(L"| ").append(text);
}

static tablerow_t tablerow_ofinstalled(const state_t *state, int32_t index, const driver_t *driver)
{
    const auto text = [&](int32_t offset) { return state_gettext(state, offset); };
    const version_t *version = &driver->version;

    tablerow_t row = {{}, POPUP_TEXT_COLOR, false};
    row.cells[COLUMN_INDEX] = text_format(L"$%04d", index);
    row.cells[COLUMN_SCORE] = text_format(L"| %08X", score_installed(driver, state));
    row.cells[COLUMN_DATE] = cell(date_tostr(state, version));
    row.cells[COLUMN_INF] = cell(text(state->windir)) + text(driver->InfPath);
    row.cells[COLUMN_PROVIDER] = cell(text(driver->ProviderName));
    row.cells[COLUMN_VERSION] =
        version->ver1 < 0 ? lang_copy(STR_HINT_UNKNOWN) : cell(version_numbers(version));
    row.cells[COLUMN_ID] = cell(text_upper(text(driver->MatchingDeviceId)));
    row.cells[COLUMN_DESCRIPTION] = cell(text(driver->DriverDesc));
    return row;
}

static themekey_t candidate_getcolor(const hwidmatch_t *candidate)
{
    if (candidate->compat == COMPAT_NO)
        return POPUP_LST_INVALID_COLOR;
    if (candidate->status & (STATUS_BETTER | STATUS_NEW))
        return POPUP_LST_BETTER_COLOR;
    return candidate->status & (STATUS_WORSE | STATUS_OLD) ? POPUP_LST_WORSE_COLOR : POPUP_TEXT_COLOR;
}

static tablerow_t tablerow_ofcandidate(const state_t *state, int32_t index, const hwidmatch_t *candidate)
{
    const version_t *version = hwidmatch_getversion(candidate);

    tablerow_t row = {{}, candidate_getcolor(candidate), false};
    row.cells[COLUMN_INDEX] = text_format(L"$%04d", index);
    row.cells[COLUMN_COMPAT] = text_format(L"| %d", candidate->compat);
    row.cells[COLUMN_SCORE] = text_format(L"| %08X", candidate->score);
    row.cells[COLUMN_DATE] = cell(date_tostr(state, version));
    row.cells[COLUMN_DECORSCORE] = text_format(L"| %3d", candidate->decorscore);
    row.cells[COLUMN_FOLDERSCORE] = text_format(L"| %d", candidate->folderscore);
    row.cells[COLUMN_STATUS] = text_format(L"| %3X", candidate->status);
    row.cells[COLUMN_SECTION] = cell(text_widen(hwidmatch_getmodelsection(candidate)));
    row.cells[COLUMN_PACK] = cell(driverpack_getpath(candidate->drp));
    row.cells[COLUMN_CHECKSUM] = text_format(L"| %08X", hwidmatch_getinfchecksum(candidate));
    row.cells[COLUMN_INF] = cell(text_widen(hwidmatch_getinfpath(candidate)));
    row.cells[COLUMN_PROVIDER] = cell(text_widen(hwidmatch_getmanufacturer(candidate)));
    row.cells[COLUMN_VERSION] = cell(version_numbers(version));
    row.cells[COLUMN_ID] = cell(text_widen(hwidmatch_gethwid(candidate)));
    row.cells[COLUMN_DESCRIPTION] = cell(text_widen(hwidmatch_getdesc(candidate)));
    return row;
}

static std::vector<tablerow_t> table_candidates(const manager_t *manager, int32_t hovered)
{
    const std::span<const drvitem_t> items = manager_rows(manager);
    std::vector<tablerow_t> rows;
    for (int32_t index = FIXEDITEM_COUNT; index < std::ssize(items); index++) {
        if (items[index].group != items[hovered].group || !items[index].hwidmatch)
            continue;
        rows.push_back(tablerow_ofcandidate(manager->matcher->state, index, items[index].hwidmatch));
        rows.back().highlighted = index == hovered;
    }
    return rows;
}

/// Most cells of a long table repeat a text above them, and measuring is what takes the time.
static void table_widen(const textdata_t *td, std::span<const tablerow_t> rows, columnwidths_t *widths)
{
    std::unordered_map<std::wstring_view, int> measured;
    for (const tablerow_t &row : rows) {
        for (int column = 0; column < COLUMN_COUNT; column++) {
            const auto [known, added] = measured.try_emplace(row.cells[column], 0);
            if (added)
                known->second = textdata_measure(td, row.cells[column]);
            (*widths)[column] = std::max((*widths)[column], known->second);
        }
    }
}

static void table_drawrow(const textdata_t *td, const tablerow_t &row, const columnwidths_t &widths,
                          int right)
{
    if (row.highlighted)
        drawrect(td->hdc, td->x, td->y, right, td->y + TABLE_ROW_WY, HIGHLIGHT_FILL, HIGHLIGHT_OUTLINE, 1, 0);
    int x = td->x;
    for (int column = 0; column < COLUMN_COUNT; column++) {
        textdata_draw(td, x, row.cells[column], row.color);
        x += widths[column];
    }
}

/// Draws a heading and the rows under it, between `td->x` and `right`. The rows from `bottom` down cannot be
/// seen, and only take their room: a device may have thousands of candidates.
static void table_draw(textdata_t *td, langkey_t heading, std::span<const tablerow_t> rows,
                       const columnwidths_t &widths, int right, int bottom)
{
    textdata_draw(td, TABLE_HEADING_X, lang_text(heading), POPUP_TEXT_COLOR);
    td->y += TABLE_ROW_WY;
    td->maxsz = std::max(td->maxsz, textdata_measure(td, lang_text(heading)));

    for (const tablerow_t &row : rows) {
        if (td->y < bottom)
            table_drawrow(td, row, widths, right);
        td->y += TABLE_ROW_WY;
    }
}

SIZE popup_drvlist(const manager_t *manager, int32_t index, HDC hdc, const RECT &frame, int hscroll)
{
    std::vector<tablerow_t> installed;
    if (const driver_t *driver = manager->items[index].devicematch->driver)
        installed.push_back(tablerow_ofinstalled(manager->matcher->state, index, driver));
    const std::vector<tablerow_t> candidates = table_candidates(manager, index);

    textdata_t td = textdata_begin(hdc);
    columnwidths_t widths = {};
    table_widen(&td, installed, &widths);
    table_widen(&td, candidates, &widths);
    td.maxsz = std::accumulate(widths.begin(), widths.end(), 0);

    const int margin = theme_pixels(POPUP_OFSX);
    const int right = hscroll + frame.right - frame.left - margin;
    const int bottom = frame.bottom - frame.top;
    td.x += hscroll;
    table_draw(&td, STR_HINT_INSTDRV, installed, widths, right, bottom);
    td.y += TABLE_ROW_WY;
    table_draw(&td, STR_HINT_AVAILDRVS, candidates, widths, right, bottom);

    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    if (frame.left + td.maxsz + 3 * margin > desktop.right) {
        td.x = margin;
        td.y += TABLE_ROW_WY;
        td.wy = TABLE_ROW_WY;
        textdata_heading(&td, lang_text(STR_HINT_SCROLL));
    }
    return {td.maxsz + 3 * margin, td.y + theme_pixels(POPUP_OFSY)};
}
