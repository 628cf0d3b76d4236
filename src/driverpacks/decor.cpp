#include "driverpacks/decor.h"

#include "foundation/bytestring.h"

#include <algorithm>

// With a version, the score is major * 10 + minor, plus 100 where a platform is named:
// "ntamd64.6.1" has 161, "nt.6.1" has 61. Rows with a platform thus score above those without one.
// Names are compared whole, so "nt.6" and "nt.6.0" need a row each.
constexpr std::array<decor_t, DECOR_COUNT> decor_table = {{
    {"nt.5", 50, DECOR_ANY, 50},
    {"ntx86.5", 150, DECOR_X86, 50},
    {"ntamd64.5", 150, DECOR_AMD64, 50},
    {"ntia64.5", 150, DECOR_IA64, 50},
    {"nt.5.0", 50, DECOR_ANY, 50},
    {"ntx86.5.0", 150, DECOR_X86, 50},
    {"ntamd64.5.0", 150, DECOR_AMD64, 50},
    {"ntia64.5.0", 150, DECOR_IA64, 50},
    {"nt.5.1", 51, DECOR_ANY, 51},
    {"ntx86.5.1", 151, DECOR_X86, 51},
    {"ntamd64.5.1", 151, DECOR_AMD64, 51},
    {"ntia64.5.1", 151, DECOR_IA64, 51},
    {"nt.5.2", 52, DECOR_ANY, 52},
    {"ntx86.5.2", 152, DECOR_X86, 52},
    {"ntamd64.5.2", 152, DECOR_AMD64, 52},
    {"ntia64.5.2", 152, DECOR_IA64, 52},
    {"nt.6", 60, DECOR_ANY, 60},
    {"ntx86.6", 160, DECOR_X86, 60},
    {"ntamd64.6", 160, DECOR_AMD64, 60},
    {"ntia64.6", 160, DECOR_IA64, 60},
    {"nt.6.0", 60, DECOR_ANY, 60},
    {"ntx86.6.0", 160, DECOR_X86, 60},
    {"ntamd64.6.0", 160, DECOR_AMD64, 60},
    {"ntia64.6.0", 160, DECOR_IA64, 60},
    {"nt.6.1", 61, DECOR_ANY, 61},
    {"ntx86.6.1", 161, DECOR_X86, 61},
    {"ntamd64.6.1", 161, DECOR_AMD64, 61},
    {"ntia64.6.1", 161, DECOR_IA64, 61},
    {"nt.6.2", 62, DECOR_ANY, 62},
    {"ntx86.6.2", 162, DECOR_X86, 62},
    {"ntamd64.6.2", 162, DECOR_AMD64, 62},
    {"ntia64.6.2", 162, DECOR_IA64, 62},
    {"nt.6.3", 63, DECOR_ANY, 63},
    {"ntx86.6.3", 163, DECOR_X86, 63},
    {"ntamd64.6.3", 163, DECOR_AMD64, 63},
    {"ntia64.6.3", 163, DECOR_IA64, 63},
    {"nt", 10, DECOR_ANY, 0},
    {"ntx86", 100, DECOR_X86, 0},
    {"ntamd64", 100, DECOR_AMD64, 0},
    {"ntia64", 100, DECOR_IA64, 0},
    // What a decoration with only a product type or a suite mask leaves after the cut in decor_lookup.
    {"nt..", 10, DECOR_ANY, 0},
    {"ntx86..", 100, DECOR_X86, 0},
    {"ntamd64..", 100, DECOR_AMD64, 0},
    {"ntia64..", 100, DECOR_IA64, 0},
}};

/// From the first segment after a period that begins with "nt", or else the last segment.
static std::string_view decor_start(std::string_view section)
{
    // A section without a period comes back whole, so a bare "ntx86" is still found. "acme.models"
    // gives "models", which matches no row.
    for (size_t period = section.find('.'); period != std::string_view::npos; period = section.find('.')) {
        section.remove_prefix(period + 1);
        if (section.starts_with("nt"))
            break;
    }
    return section;
}

/// The platform, major and minor version, without product type, suite mask and build.
static std::string_view decor_cut(std::string_view decoration)
{
    constexpr int KEPT_PERIODS = 2;
    int periods = 0;
    // The third period ends the name, so "ntamd64...1" leaves "ntamd64..". With fewer periods
    // nothing is cut.
    const auto end =
        std::ranges::find_if(decoration, [&](char c) { return c == '.' && ++periods > KEPT_PERIODS; });
    return {decoration.begin(), end};
}

int decor_lookup(std::string_view section)
{
    const std::string_view name = decor_cut(decor_start(section));
    for (int i = 0; i < DECOR_COUNT; i++) {
        if (strequal_nocase(decor_table[i].name, name))
            return i;
    }
    // A version that has no row, such as "ntamd64.10.0", does not fall back to the plain
    // "ntamd64".
    return DECOR_NONE;
}
