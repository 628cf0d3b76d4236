#include "matcher/matcherprint.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "inventory/describe.h"
#include "inventory/stateprint.h"

#include <algorithm>
#include <string>

enum column_t {
    COL_SECTION,
    COL_PACK,
    COL_INF,
    COL_MANUFACTURER,
    COL_VERSION,
    COL_HWID,
    COL_DESC,
    COL_COUNT
};
static_assert(COL_COUNT == std::tuple_size_v<colwidths_t>);

using coltexts_t = std::array<std::string, COL_COUNT>;

static coltexts_t hwidmatch_getcols(const hwidmatch_t *candidate)
{
    return {
        hwidmatch_getmodelsection(candidate),
        text_narrow(driverpack_getpath(candidate->drp)),
        hwidmatch_getinfpath(candidate),
        hwidmatch_getmanufacturer(candidate),
        text_narrow(version_numbers(hwidmatch_getversion(candidate))),
        hwidmatch_gethwid(candidate),
        hwidmatch_getdesc(candidate),
    };
}

void hwidmatch_measurecols(const hwidmatch_t *candidate, colwidths_t *widths)
{
    const coltexts_t texts = hwidmatch_getcols(candidate);
    for (int col = 0; col < COL_COUNT; col++)
        (*widths)[col] = std::max((*widths)[col], static_cast<int>(std::min(texts[col].size(), TEXT_MAX)));
}

void hwidmatch_printrow(const hwidmatch_t *candidate, const colwidths_t &widths, const char *prefix)
{
    const coltexts_t texts = hwidmatch_getcols(candidate);
    const auto cell = [&](const char *format, column_t col) {
        return text_format(format, widths[col], texts[col].c_str());
    };
    const version_t *date = hwidmatch_getversion(candidate);

    std::string row = text_format("  %d | %08X | %2d.%02d.%4d | %3d | %d | %3X |", candidate->compat,
                                  candidate->score, date->day, date->month, date->year, candidate->decorscore,
                                  candidate->folderscore, candidate->status);
    row += cell(" %-*s |", COL_SECTION);
    row += cell(" %-*s |", COL_PACK);
    row += text_format(" %8X |", hwidmatch_getinfchecksum(candidate));
    row += cell(" %-*s |", COL_INF);
    row += cell(" %-*s |", COL_MANUFACTURER);
    row += cell(" %*s |", COL_VERSION);
    row += cell(" %-*s |", COL_HWID);
    row += cell(" %-*s", COL_DESC);
    // In one piece, because the installer logs while the loader prints its tables.
    log("%s%s\n", prefix, row.c_str());
}

void matcher_print(const matcher_t *matcher)
{
    if (!(verbose & LOG_VERBOSE_MATCHER))
        return;
    log("\n{matcher_print[devices=%d,hwids=%d]\n", matcher->devices_heap.items, matcher->hwids_heap.items);
    for (const devicematch_t &device : matcher_devices(matcher)) {
        device_printwithdriver(device.device, matcher->state);
        colwidths_t widths = {};
        for (const hwidmatch_t &candidate : matcher_candidates(matcher, &device))
            hwidmatch_measurecols(&candidate, &widths);
        for (const hwidmatch_t &candidate : matcher_candidates(matcher, &device))
            hwidmatch_printrow(&candidate, widths);
        log("\n");
    }
    log("}matcher_print\n\n");
}
