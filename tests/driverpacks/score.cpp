#include "driverpacks/score.h"

#include "driverpacks/decor.h"
#include "driverpacks/packs.h"
#include "foundation/options.h"

#include <doctest/doctest.h>

constexpr target_t XP_32 = {5, 1, 0};
constexpr target_t VISTA_64 = {6, 0, 1};
constexpr target_t SEVEN_32 = {6, 1, 0};
constexpr target_t SEVEN_64 = {6, 1, 1};
constexpr target_t EIGHT_64 = {6, 2, 1};

TEST_CASE("a section's decoration is its first segment that begins with nt, without what follows the version")
{
    const std::pair<std::string, int> cases[] = {
        {"maker.ntamd64.6.1", 26},
        {"maker.ntamd64.6.1.7601", 26},
        {"maker.ntx86", 37},
        {"foo.bar.ntx86.5.1.1", 9},
        {"maker.NTx86", 37},
        {"maker.NTx86.6.1", -1},
        {"maker.ntamd64...0x80", 42},
        {"maker.ntamd64.10.0", -1},
        {"nt", 36},
        {"maker", -1},
        {"maker.", -1},
        {"", -1},
    };
    for (const auto &test : cases) {
        CAPTURE(test.first);
        CHECK(decor_lookup(test.first) == test.second);
    }
}

TEST_CASE("a decoration scores its version, and 100 more for the architecture, wherever it fits")
{
    const std::pair<std::string, int> versions[] = {{".5", 50},   {".5.0", 50}, {".5.1", 51}, {".5.2", 52},
                                                    {".6", 60},   {".6.0", 60}, {".6.1", 61}, {".6.2", 62},
                                                    {".6.3", 63}, {"", 0},      {"..", 0}};
    const std::string platforms[] = {"nt", "ntx86", "ntamd64", "ntia64"};
    int index = 0;
    for (const auto &[suffix, version] : versions) {
        for (const std::string &platform : platforms) {
            const std::string section = "models." + platform + suffix;
            CAPTURE(section);
            REQUIRE(decor_lookup(section) == index);
            for (const target_t target :
                 {target_t{5, 0, 0}, XP_32, VISTA_64, SEVEN_32, EIGHT_64, {6, 3, 1}}) {
                int expected = platform == "nt" ? std::max(version, 10) : 0;
                if (platform == (target.architecture ? "ntamd64" : "ntx86"))
                    expected = 100 + version;
                CHECK(score_decor(index, target) == (version <= target_version(target) ? expected : 0));
            }
            index++;
        }
    }
    CHECK(score_decor(DECOR_NONE, SEVEN_64) == 1);
}

TEST_CASE("folder tags give 1, with 2 more for the version and 4 for the architecture")
{
    const struct {
        std::string folder;
        target_t target;
        int score;
    } cases[] = {
        {"drv\\", SEVEN_32, 0},          {"drv\\7X86\\", SEVEN_32, 7},    {"drv\\7x64\\", SEVEN_32, 3},
        {"drv\\81x86\\", SEVEN_32, 5},   {"drv\\winall\\", SEVEN_32, 1},  {"drv\\allx86\\", SEVEN_32, 5},
        {"drv\\allxp\\", XP_32, 3},      {"drv\\allnt\\", VISTA_64, 3},   {"drv\\6x86\\", XP_32, 5},
        {"drv\\5x64\\", SEVEN_64, 5},    {"drv\\5x64\\", EIGHT_64, 7},    {"all8x64\\", EIGHT_64, 7},
        {"x86\\ntx64_a\\", SEVEN_32, 1}, {"x86\\ntx64_a\\", SEVEN_64, 5}, {"x64_a\\", SEVEN_64, 0},
    };
    for (const auto &test : cases) {
        CAPTURE(test.folder);
        CHECK(score_folder(test.target, test.folder) == test.score);
    }
}

TEST_CASE("the rank grows with both positions, and an ID that is on no line does not count as the first")
{
    CHECK(score_rank(2, true, 0) == 2);
    CHECK(score_rank(0, true, 1) == 0x1100);
    CHECK(score_rank(1, false, 0) == 0x2001);
    CHECK(score_rank(1, false, 2) == 0x3201);
    CHECK(score_rank(1, true, -1) == 0x0F01);
    CHECK(score_rank(1, false, -1) == 0x2F01);
}

TEST_CASE("the score puts the signature above the featurescore, and that above the rank")
{
    const struct {
        std::string version;
        std::string install;
        target_t target;
        uint32_t score;
        uint32_t options = 0;
    } cases[] = {
        {"CatalogFile=a", "I", SEVEN_64, 0x00F60005},
        {"CatalogFile=a", "I", SEVEN_64, 0x00000005, FLAG_NOFEATURESCORE},
        {"CatalogFile=", "I", SEVEN_64, 0xC0F60005},
        {"CatalogFile.NT=a", "I", SEVEN_32, 0x00F60005},
        {"CatalogFile.NTx86=a", "I.NT", SEVEN_32, 0x00F60005},
        {"CatalogFile.NTx86=a", "I.NT", SEVEN_64, 0x80F60005},
        {"CatalogFile.NTamd64=a", "I.NTx86", SEVEN_32, 0x80F60005},
        {"CatalogFile.NTamd64=a", "I", VISTA_64, 0x00F60005},
        {"CatalogFile.NTia64=a", "I", SEVEN_64, 0x00F60005},
        {"CatalogFile=a", "I", XP_32, 0x0005},
        {"", "I.NT", XP_32, 0x8005},
        {"", "I", XP_32, 0xC005},
    };
    const savedoptions_t options;
    for (const auto &test : cases) {
        CAPTURE(&test - cases);
        flags = test.options;
        lonepack_t pack;
        pack_addinf(&pack, "[Version]\n" + test.version + "\n[Manufacturer]\nM=S\n[S]\nD=I,id\n[" +
                               test.install + "]\nFeatureScore=F6\n");
        const entryref_t entry = {&pack, 0};
        CHECK(score_candidate(&entry, test.target, 5) == test.score);
    }
}
