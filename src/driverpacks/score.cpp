#include "driverpacks/score.h"

#include "driverpacks/decor.h"
#include "foundation/bytestring.h"
#include "foundation/options.h"

#include <algorithm>
#include <cstring>
#include <string>

constexpr int UNSAID = -1;

struct foldertag_t {
    std::string_view tag;
    int major; ///< 0: the tag only counts as found.
    int minor;
    int architecture;
};

constexpr foldertag_t folder_tags[] = {
    {"5x86", 5, 1, 0},
    {"6x86", 6, 0, 0},
    {"7x86", 6, 1, 0},
    {"8x86", 6, 2, 0},
    {"81x86", 6, 3, 0},
    {"5x64", 5, 2, 1},
    {"6x64", 6, 0, 1},
    {"7x64", 6, 1, 1},
    {"8x64", 6, 2, 1},
    {"81x64", 6, 3, 1},
    {"winall", 0, 0, 0},
    {"allxp", 5, 0, UNSAID},
    {"allnt", 4, 0, UNSAID},
    {"allx86", UNSAID, UNSAID, 0},
    {"allx64", UNSAID, UNSAID, 1},
    {"all8x86", 6, 2, 0},
    {"all8x64", 6, 2, 1},
    {"ntx86", UNSAID, UNSAID, 0},
    {"ntx64", UNSAID, UNSAID, 1},
    {"x86\\", UNSAID, UNSAID, 0},
    {"x64\\", UNSAID, UNSAID, 1},
};

enum : int {
    FOLDER_TAGGED = 1,
    FOLDER_VERSION_FITS = 2,
    FOLDER_ARCHITECTURE_FITS = 4
};

enum : uint32_t {
    RANK_PER_INFPOS = 0x100,
    RANK_NOT_FIRST_ON_LINE = 0x1000,
    RANK_COMPATIBLE_ID = 0x2000
};

// The catalogs that make a driver count as signed.
constexpr int32_t CATALOGS_ANY = 1 << FIELD_CATALOGFILE | 1 << FIELD_CATALOGFILE_NT;
constexpr int32_t CATALOGS_32 = CATALOGS_ANY | 1 << FIELD_CATALOGFILE_NTX86;
constexpr int32_t CATALOGS_64 = CATALOGS_ANY | 1 << FIELD_CATALOGFILE_NTIA64 | 1 << FIELD_CATALOGFILE_NTAMD64;

// From Windows 6 on these move up by FEATURE_SHIFT, above the featurescore.
enum : uint32_t {
    PENALTY_UNSIGNED_NT = 0x8000,
    PENALTY_UNSIGNED = 0xC000
};
constexpr int FEATURE_SHIFT = 16;

int64_t target_version(target_t target)
{
    return int64_t{target.major} * 10 + target.minor;
}

int score_decor(int decor, target_t target)
{
    if (decor == DECOR_NONE)
        return 1;
    const decor_t *entry = &decor_table[decor];
    const bool architecture_fits =
        entry->architecture == DECOR_ANY || entry->architecture - DECOR_X86 == target.architecture;
    return architecture_fits && entry->minversion <= target_version(target) ? entry->score : 0;
}

static bool folder_numberfits(int said, uint32_t actual)
{
    return said != UNSAID && static_cast<uint32_t>(said) <= actual;
}

int score_folder(target_t target, std::string_view folder)
{
    std::string lower(folder);
    strtolower(lower);

    int score = 0;
    foldertag_t highest = {{}, UNSAID, UNSAID, UNSAID};
    for (const foldertag_t &tag : folder_tags) {
        if (lower.find(tag.tag) == std::string::npos)
            continue;
        score = FOLDER_TAGGED;
        if (tag.major == 0)
            continue;
        highest.major = std::max(highest.major, tag.major);
        highest.minor = std::max(highest.minor, tag.minor);
        highest.architecture = std::max(highest.architecture, tag.architecture);
    }

    // The minor versions are compared whatever the major ones are, so "5x64" does not fit Windows 6.1.
    if (folder_numberfits(highest.major, target.major) && folder_numberfits(highest.minor, target.minor))
        score += FOLDER_VERSION_FITS;
    if (highest.architecture != UNSAID && highest.architecture == target.architecture)
        score += FOLDER_ARCHITECTURE_FITS;
    return score;
}

int32_t score_rank(int32_t devicepos, bool hardware, int32_t infpos)
{
    auto rank = static_cast<uint32_t>(devicepos);
    if (!hardware)
        rank += RANK_COMPATIBLE_ID;
    if (infpos != 0)
        rank += RANK_NOT_FIRST_ON_LINE + RANK_PER_INFPOS * static_cast<uint32_t>(infpos);
    return static_cast<int32_t>(rank);
}

int32_t score_catalogbits(const entryref_t *entry)
{
    const data_inffile_t *inf = hwidmatch_getinf(entry);
    int32_t bits = 0;
    for (const versionfield_t slot : catalog_fields) {
        if (*driverpack_gettext(entry->drp, inf->fields[slot]))
            bits |= 1 << slot;
    }
    return bits;
}

uint32_t score_driver(target_t target, int32_t catalogbits, bool nt, int32_t featurescore, int32_t rank)
{
    uint32_t penalty = 0;
    if (!(catalogbits & (target.architecture ? CATALOGS_64 : CATALOGS_32)))
        penalty = nt ? PENALTY_UNSIGNED_NT : PENALTY_UNSIGNED;
    if (target.major >= 6) {
        const uint32_t feature = flags & FLAG_NOFEATURESCORE ? 0 : static_cast<uint32_t>(featurescore);
        penalty = (penalty + feature) << FEATURE_SHIFT;
    }
    return penalty + static_cast<uint32_t>(rank);
}

uint32_t score_candidate(const entryref_t *entry, target_t target, int32_t rank)
{
    const bool nt = std::strstr(hwidmatch_getfoundsection(entry), ".nt") != nullptr;
    return score_driver(target, score_catalogbits(entry), nt, hwidmatch_getfeaturescore(entry), rank);
}
