#include "ui/popupcompare.h"

#include "foundation/text.h"
#include "inventory/describe.h"
#include "inventory/device.h"
#include "manager/viewport.h"
#include "matcher/compat.h"
#include "ui/textdata.h"
#include "vault/vault.h"

#include <algorithm>

enum side_t {
    SIDE_NEITHER,
    SIDE_INSTALLED,
    SIDE_CANDIDATE,
};

/// One driver, installed or not, as its block shows it.
struct driverfacts_t {
    std::wstring description;
    std::wstring provider;
    const version_t *version;
    std::wstring id;
    std::wstring inf;
    std::wstring section;
    bool section_fits;
    uint32_t score;
};

struct winners_t {
    side_t date;
    side_t version;
    side_t id;
    side_t score;
};

static driverfacts_t facts_ofinstalled(const driver_t *driver, const state_t *state)
{
    const auto text = [&](int32_t offset) { return std::wstring(state_gettext(state, offset)); };
    return {.description = text(driver->DriverDesc),
            .provider = text(driver->ProviderName),
            .version = &driver->version,
            .id = text_upper(text(driver->MatchingDeviceId)),
            .inf = text(driver->InfPath),
            .section = text(driver->InfSection) + text(driver->InfSectionExt),
            .section_fits = true,
            .score = score_installed(driver, state)};
}

static driverfacts_t facts_ofcandidate(const hwidmatch_t *candidate)
{
    return {.description = text_widen(hwidmatch_getdesc(candidate)),
            .provider = text_widen(hwidmatch_getmanufacturer(candidate)),
            .version = hwidmatch_getversion(candidate),
            .id = text_widen(hwidmatch_gethwid(candidate)),
            .inf = text_widen(hwidmatch_getinfpath(candidate)),
            .section = text_widen(hwidmatch_getmodelsection(candidate)),
            .section_fits = candidate->decorscore != 0,
            .score = candidate->score};
}

/// `order` is positive when the installed driver is ahead.
static side_t side_ahead(int64_t order)
{
    return order > 0 ? SIDE_INSTALLED : order < 0 ? SIDE_CANDIDATE : SIDE_NEITHER;
}

/// A device lists its IDs from the most exact to the most general.
static side_t side_withcloserid(std::span<const std::wstring_view> ids, std::wstring_view installed,
                                std::wstring_view candidate)
{
    for (const std::wstring_view id : ids) {
        const side_t side = side_ahead(text_equal_nocase(id, installed) - text_equal_nocase(id, candidate));
        if (side != SIDE_NEITHER)
            return side;
    }
    return SIDE_NEITHER;
}

static winners_t winners_find(const driverfacts_t *installed, const driverfacts_t *candidate,
                              std::span<const std::wstring_view> ids)
{
    return {.date = side_ahead(version_comparedate(installed->version, candidate->version)),
            .version = side_ahead(version_comparenum(installed->version, candidate->version)),
            .id = side_withcloserid(ids, installed->id, candidate->id),
            .score = side_ahead(int64_t{candidate->score} - installed->score)};
}

static void compare_analysis(textdata_t *td, const matcher_t *matcher, int32_t index,
                             const hwidmatch_t *candidate)
{
    textdata_heading(td, lang_text(STR_HINT_ANALYSIS));
    textdata_line(td, text_format(L"$%04d", index));
    if (!candidate)
        return;

    const int slot = catalog_getslot(candidate, matcher->state);
    textdata_line(td, text_format(L"cat: (%d)", slot) + text_widen(hwidmatch_getcatosattr(candidate, slot)),
                  catalog_matchesos(candidate, matcher->state) ? POPUP_CMP_BETTER_COLOR
                                                               : POPUP_CMP_INVALID_COLOR);

    textdata_heading(td, lang_text(STR_HINT_DRP));
    textdata_line(td, driverpack_getpath(candidate->drp));
    textdata_line(td, text_widen(hwidmatch_getinfpath(candidate)),
                  marker_notebookcheck(candidate, matcher) ? POPUP_TEXT_COLOR : POPUP_CMP_INVALID_COLOR);
}

static void compare_device(textdata_t *td, const state_t *state, const device_t *device)
{
    textdata_heading(td, lang_text(STR_HINT_DEVICE));
    textdata_line(td, state_gettext(state, device->DeviceDesc));
    textdata_line(td, lang_copy(STR_HINT_MANUF) + state_gettext(state, device->Mfg));
    textdata_line(td, device_getclassname(device));
    textdata_line(td, state_gettext(state, device->Driver));
    textdata_line(td, lang_format(STR_STATUS_NOTPRESENT + static_cast<int>(device_getstatus(device)),
                                  static_cast<int>(device->problem)));
}

static void compare_ids(textdata_t *td, langkey_t heading, const state_t *state, int32_t list,
                        const driverfacts_t *installed, const driverfacts_t *candidate)
{
    if (!list)
        return;

    textdata_heading(td, lang_text(heading));
    for (const std::wstring_view id : state_getids(state, list)) {
        const bool matched = text_equal_nocase(id, installed->id) || text_equal_nocase(id, candidate->id);
        textdata_line(td, id, matched ? POPUP_HWID_COLOR : POPUP_TEXT_COLOR);
    }
}

static void compare_driver(textdata_t *td, const state_t *state, side_t side, const driverfacts_t *facts,
                           const winners_t *winners)
{
    const auto color = [&](side_t winner) {
        return winner == side ? POPUP_CMP_BETTER_COLOR : POPUP_TEXT_COLOR;
    };

    textdata_heading(td, lang_text(side == SIDE_INSTALLED ? STR_HINT_INSTDRV : STR_HINT_AVAILDRV));
    textdata_line(td, facts->description);
    textdata_line(td, lang_text(STR_HINT_PROVIDER) + facts->provider);
    textdata_line(td, lang_text(STR_HINT_DATE) + date_tostr(state, facts->version), color(winners->date));
    textdata_line(td, version_tostr(facts->version), color(winners->version));
    textdata_line(td, lang_text(STR_HINT_ID) + facts->id, color(winners->id));
    textdata_line(td, lang_text(STR_HINT_INF) + facts->inf);
    textdata_line(td, lang_text(STR_HINT_SECTION) + facts->section,
                  facts->section_fits ? POPUP_TEXT_COLOR : POPUP_CMP_INVALID_COLOR);
    textdata_line(td, text_format(L"%s%08X", lang_text(STR_HINT_SCORE), facts->score), color(winners->score));
}

static void compare_rule(HDC hdc, POINT from, POINT to)
{
    const POINT ends[] = {from, to};
    Polyline(hdc, ends, std::size(ends));
}

SIZE popup_drvcmp(const manager_t *manager, int32_t index, HDC hdc, SIZE client)
{
    const state_t *state = manager->matcher->state;
    const hwidmatch_t *candidate = manager->items[index].hwidmatch;
    const device_t *device = manager->items[index].devicematch->device;
    const driver_t *driver = manager->items[index].devicematch->driver;

    const driverfacts_t installed = driver ? facts_ofinstalled(driver, state) : driverfacts_t{};
    const driverfacts_t offered = candidate ? facts_ofcandidate(candidate) : driverfacts_t{};
    const winners_t winners = driver && candidate
                                  ? winners_find(&installed, &offered, device_getallids(device, state))
                                  : winners_t{};

    const int middle = client.cx / 2;
    textdata_t left = textdata_begin(hdc);
    textdata_t right = left;
    right.x += middle;

    compare_analysis(&left, manager->matcher, index, candidate);
    compare_device(&left, state, device);
    compare_ids(&right, STR_HINT_HARDWAREID, state, device->HardwareID, &installed, &offered);
    compare_ids(&right, STR_HINT_COMPID, state, device->CompatibleIDs, &installed, &offered);

    left.y = right.y = std::max(left.y, right.y) + left.wy;
    const int rule_y = left.y - left.wy / 2;
    if (driver || candidate)
        compare_rule(hdc, {0, rule_y}, {client.cx, rule_y});
    if (driver)
        compare_driver(&left, state, SIDE_INSTALLED, &installed, &winners);
    if (candidate)
        compare_driver(&right, state, SIDE_CANDIDATE, &offered, &winners);

    int column = std::max(left.maxsz, right.maxsz);
    if (device->HardwareID || device->CompatibleIDs || candidate)
        compare_rule(hdc, {middle, 0}, {middle, client.cy});
    else
        column /= 2;
    return {2 * (column + 2 * theme_pixels(POPUP_OFSX) + TEXTDATA_INDENT),
            std::max(left.y, right.y) + theme_pixels(POPUP_OFSY)};
}
