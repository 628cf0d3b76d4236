#include "matcher/compat.h"

#include "driverpacks/decor.h"
#include "foundation/bytestring.h"
#include "foundation/log.h"
#include "foundation/text.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

constexpr char MARKER_OEM[] = "OEM_nb";

struct markervendor_t {
    const char *marker;
    const wchar_t *words[6]; ///< Sought in the name of the motherboard's maker.
};

/// The last group with a word in the name decides.
constexpr markervendor_t marker_vendors[] = {
    {"Acer_nb", {L"acer", L"emachines", L"packard", L"bell", L"gateway", L"aspire"}},
    {"Apple_nb", {L"apple"}},
    {"Asus_nb", {L"asus"}},
    {MARKER_OEM, {L"clevo", L"eurocom", L"sager", L"iru", L"viewsonic", L"viewbook"}},
    {"Dell_nb", {L"dell", L"alienware", L"arima", L"jetway", L"gericom"}},
    {"Fujitsu_nb", {L"fujitsu", L"sieme"}},
    {MARKER_OEM, {L"ecs", L"elitegroup", L"roverbook", L"rover", L"shuttle"}},
    {"HP_nb", {L"hp", L"hewle", L"compaq"}},
    {MARKER_OEM, {L"intel", L"wistron"}},
    {"Lenovo_nb", {L"lenovo", L"compal", L"ibm"}},
    {"LG_nb", {L"lg"}},
    {MARKER_OEM, {L"mitac", L"mtc", L"depo", L"getac"}},
    {"MSI_nb", {L"msi", L"micro-star"}},
    {"Panasonic_nb", {L"panasonic", L"matsushita"}},
    {MARKER_OEM, {L"quanta", L"prolink", L"nec", L"k-systems", L"benq", L"vizio"}},
    {MARKER_OEM, {L"pegatron", L"medion"}},
    {"Samsung_nb", {L"samsung"}},
    {"Gigabyte_nb", {L"gigabyte"}},
    {"Sony_nb", {L"sony", L"vaio"}},
    {"Toshiba_nb", {L"toshiba"}},
    {MARKER_OEM, {L"twinhead", L"durabook"}},
};

/// The USB 3.0 root hubs of two chipset generations share their compatible IDs, but not their drivers.
struct hubfolder_t {
    const char *folder;
    const wchar_t *first_id;
};

constexpr hubfolder_t hub_folders[] = {
    {"intel_2nd\\", L"IUSB3\\ROOT_HUB30&VID_8086&PID_1E31"},
    {"intel_4th\\", L"IUSB3\\ROOT_HUB30&VID_8086&PID_8C31"},
};

const char *marker_detect(const state_t *state)
{
    if (!state->manuf)
        return "";
    const char *marker = MARKER_OEM;
    for (const markervendor_t &vendor : marker_vendors) {
        for (const wchar_t *word : vendor.words) {
            if (!word || !text_contains_nocase(state_gettext(state, state->manuf), word))
                continue;
            marker = vendor.marker;
            log_con("Matched marker: '%s'(%ws)\n", marker, word);
        }
    }
    log_con("Marker: '%s'\n", marker);
    return marker;
}

static bool folder_hasany(const entryref_t *candidate, std::initializer_list<const char *> names)
{
    const std::string_view folder = hwidmatch_getinfdir(candidate);
    return std::ranges::any_of(names, [&](const char *name) { return strcontains_nocase(folder, name); });
}

bool marker_notebookcheck(const entryref_t *candidate, const matcher_t *matcher)
{
    if (!folder_hasany(candidate, {"_nb\\", "Touchpad_Mouse\\"}))
        return true;
    return matcher->state->is_laptop && *matcher->marker && folder_hasany(candidate, {matcher->marker});
}

bool hwidmatch_checkdriverver(const entryref_t *candidate, const state_t *state)
{
    const target_t windows = state_target(state);
    switch (hwidmatch_getversion(candidate)->ver1) {
    case 5: return windows.major == 5;
    case 6: return windows.major == 6 && windows.minor == 0;
    case 7: return windows.major == 6 && windows.minor == 1;
    case 8: return windows.major == 6 && windows.minor >= 2;
    default: return true;
    }
}

int catalog_getslot(const entryref_t *candidate, const state_t *state)
{
    if (state->architecture == 1 && *hwidmatch_getcatosattr(candidate, FIELD_CATALOGFILE_NTAMD64))
        return FIELD_CATALOGFILE_NTAMD64;
    for (const versionfield_t slot : {FIELD_CATALOGFILE_NTX86, FIELD_CATALOGFILE_NT, FIELD_CATALOGFILE}) {
        if (*hwidmatch_getcatosattr(candidate, slot))
            return slot;
    }
    return 0;
}

bool catalog_matchesos(const entryref_t *candidate, const state_t *state)
{
    const int slot = catalog_getslot(candidate, state);
    if (!slot)
        return false;
    const std::string windows = text_format("2:%d.%d", state->platform.major, state->platform.minor);
    return std::strstr(hwidmatch_getcatosattr(candidate, slot), windows.c_str()) != nullptr;
}

/// Of the models sections of one manufacturer line, Windows reads only the one that fits it best.
static bool hwidmatch_hasbestdecor(const hwidmatch_t *candidate, const state_t *state)
{
    const data_manufacturer_t *line = hwidmatch_getmanufacturerline(candidate);
    for (int32_t part = 0; part < line->parts_n; part++) {
        const int decor = decor_lookup(driverpack_getmodelsection(candidate->drp, line, part));
        if (score_decor(decor, state_target(state)) > candidate->decorscore)
            return false;
    }
    return true;
}

static bool hwidmatch_fitshub(const hwidmatch_t *candidate, const state_t *state)
{
    const wchar_t *first_id = state_gettext(state, candidate->devicematch->device->HardwareID);
    return std::ranges::all_of(hub_folders, [&](const hubfolder_t &hub) {
        return !folder_hasany(candidate, {hub.folder}) || text_contains_nocase(first_id, hub.first_id);
    });
}

static bool hwidmatch_fitsversion(const hwidmatch_t *candidate, const state_t *state)
{
    return !folder_hasany(candidate, {"matchver\\", "L\\Realtek\\", "L\\R\\"}) ||
           hwidmatch_checkdriverver(candidate, state);
}

compat_t hwidmatch_compat(const hwidmatch_t *candidate, const matcher_t *matcher)
{
    const state_t *state = matcher->state;
    if (!hwidmatch_hasbestdecor(candidate, state) || !marker_notebookcheck(candidate, matcher) ||
        !hwidmatch_fitshub(candidate, state) || !hwidmatch_fitsversion(candidate, state))
        return COMPAT_NO;
    return catalog_matchesos(candidate, state) ? COMPAT_SIGNED : COMPAT_YES;
}
