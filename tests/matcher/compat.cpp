/*
 * Checks the verdict on whether a driver fits a machine: not at all, usable, or signed. The helper
 * judge builds a computer with one device and an archive with one INF, and returns the verdict of
 * the top candidate; verdicts repeats that for six versions of Windows and joins the results. The
 * cases then vary one influence at a time: the models section, the catalog, the folder and driver
 * version, the notebook maker, and the USB root hub.
 */
#include "matcher/compat.h"

#include "foundation/text.h"
#include "support/logcapture.h"
#include "support/world.h"

#include <doctest/doctest.h>

#include <algorithm>

// Major and minor version in one number, 61 for Windows 6.1. The position here is the position of
// a digit in the expected strings.
constexpr int all_windows[] = {51, 52, 60, 61, 62, 63};

// The best verdict on an INF that offers the device's last hardware ID.
static compat_t judge(testcomputer_t computer, testinf_t inf,
                      const std::vector<std::wstring> &ids = {L"X\\1"})
{
    computer.devices = {{.hardwareids = ids}};
    // The INF offers just the last ID, so the IDs before it belong to the device without giving a
    // candidate. The USB cases rely on this.
    inf.ids = {text_narrow(ids.back())};
    const testbundle_t bundle(computer, {{.infs = {inf}}});
    // Without candidates the first record would be a placeholder with no verdict to read.
    REQUIRE(bundle.matcher.devices[0].count > 0);
    return bundle.matcher.hwids[0].compat;
}

// One digit for each of all_windows.
static std::string verdicts(int bits, const testinf_t &inf)
{
    // The digits are the values of compat_t: 0 does not fit, 1 fits but is not signed for that
    // Windows, 2 fits and is signed.
    std::string digits;
    for (const int windows : all_windows)
        digits += std::to_string(judge({.windows = windows, .bits = bits}, inf));
    return digits;
}

TEST_CASE("only the models section that Windows would choose is compatible")
{
    const testinf_t inf = {.ids = {"X\\1"},
                           .decorations = {"", "NT.5.2", "NTx86.6.0", "NTx86.6.2.1", "NTamd64.6.1",
                                           "NTamd64.6.3", "NTamd64.10.0", "NTia64"}};
    const struct {
        int windows, bits;
        const char *section;
        int32_t decorscore;
    } cases[] = {
        {52, 32, "models.nt.5.2", 52},       {52, 64, "models.nt.5.2", 52},
        {60, 32, "models.ntx86.6.0", 160},   {60, 64, "models.nt.5.2", 52},
        {61, 32, "models.ntx86.6.0", 160},   {61, 64, "models.ntamd64.6.1", 161},
        {62, 32, "models.ntx86.6.2.1", 162}, {62, 64, "models.ntamd64.6.1", 161},
        {63, 32, "models.ntx86.6.2.1", 162}, {63, 64, "models.ntamd64.6.3", 163},
    };
    // In the expected scores, a section for the architecture has 100 above its version and a
    // general one the version alone. On 64-bit 6.0 the amd64 sections are still too new, so NT.5.2
    // wins with 52; on 6.1 it is NTamd64.6.1 with 161.
    for (const auto &test : cases) {
        CAPTURE(test.windows);
        CAPTURE(test.bits);
        const testbundle_t bundle(
            {.windows = test.windows, .bits = test.bits, .devices = {{.hardwareids = {L"X\\1"}}}},
            {{.infs = {inf}}});
        const auto candidates = matcher_candidates(&bundle.matcher, bundle.matcher.devices);
        REQUIRE(candidates.size() == inf.decorations.size());
        CHECK(hwidmatch_getmodelsection(&candidates[0]) == test.section);
        CHECK(candidates[0].decorscore == test.decorscore);
        // Each section gives a candidate, fitting or not, and only the chosen one may escape
        // COMPAT_NO. The others stay in the list, marked.
        CHECK(std::ranges::count(candidates, COMPAT_NO, &hwidmatch_t::compat) == std::ssize(candidates) - 1);
    }

    CHECK(verdicts(32, {.decorations = {"", "NTx86.6.0"}}) == "222222");
    // A section serves its own version and later ones, so the digits turn at 6.1, the fourth
    // place.
    CHECK(verdicts(32, {.decorations = {"NTx86.6.1"}}) == "000222");
    CHECK(verdicts(32, {.decorations = {"NTamd64", "NTia64"}}) == "000000");
    CHECK(verdicts(64, {.decorations = {"NTx86", "NTia64"}}) == "000000");
}

TEST_CASE("a catalog counts for the versions of Windows that it lists")
{
    const std::string osattr = "2:5.1,2:6.0,2:6.1";
    const struct {
        const char *key;
        const char *on32, *on64;
    } cases[] = {
        {"CatalogFile", "212211", "212211"},        {"CatalogFile.NT", "212211", "212211"},
        {"CatalogFile.NTx86", "212211", "212211"},  {"CatalogFile.NTamd64", "111111", "212211"},
        {"CatalogFile.NTia64", "111111", "111111"}, {"", "111111", "111111"},
    };
    // The catalog lists 5.1, 6.0 and 6.1, hence "212211". Where it does not count, the driver
    // still fits and gets 1. The NTx86 key counts on 64-bit Windows as well, the NTamd64 key only
    // there, and the NTia64 key on neither.
    for (const auto &test : cases) {
        CAPTURE(std::string(test.key));
        CHECK(verdicts(32, {.catalogkey = test.key, .osattr = osattr}) == test.on32);
        CHECK(verdicts(64, {.catalogkey = test.key, .osattr = osattr}) == test.on64);
    }
    CHECK(verdicts(64, {.osattr = ""}) == "111111");
}

TEST_CASE("in some folders the driver's version names the Windows that it is for")
{
    const struct {
        const char *folder, *version, *expected;
    } cases[] = {
        {"a\\MatchVer\\", "5.10.0.0", "220000"}, {"matchver\\b\\", "6.1.0.0", "002000"},
        {"l\\realtek\\", "7.0.0.0", "000200"},   {"L\\R\\", "8.0.0.0", "000022"},
        {"matchver\\", "9.0.0.0", "222222"},     {"matchversion\\", "7.0.0.0", "222222"},
    };
    // Only the major number counts: 5 stands for 5.1 and 5.2, 6 for 6.0, 7 for 6.1, 8 for 6.2 and
    // 6.3. A 9 restricts nothing, nor does "matchversion", which merely begins like a folder that
    // does.
    for (const auto &test : cases)
        CHECK(verdicts(64, {.folder = test.folder, .version = test.version}) == test.expected);
    // An INF without a date is not held to its version, even in such a folder.
    CHECK(verdicts(64, {.folder = "matchver\\", .date = ""}) == "222222");
}

TEST_CASE("a notebook folder is for the notebooks of one maker")
{
    const struct {
        const wchar_t *maker;
        bool laptop;
        const char *folder;
        bool fits;
    } cases[] = {
        {L"Acer Inc.", true, "touchpad_mouse\\ACER_NB\\pad\\", true},
        {L"Acer Inc.", false, "touchpad_mouse\\acer_nb\\pad\\", false},
        {L"Acer Inc.", true, "sound\\dell_nb\\", false},
        {L"Acer Inc.", true, "Touchpad_Mouse\\any\\", false},
        {L"Example", true, "sound\\oem_nb\\", true},
        {L"", true, "sound\\oem_nb\\", false},
        {L"", false, "sound\\acer_nbx\\", true},
    };
    // A maker's folder needs both a notebook and the right maker. An unlisted maker falls under
    // oem_nb, but an empty name does not. "acer_nbx" is no such folder, so it fits even a desktop.
    for (const auto &test : cases) {
        CAPTURE(&test - cases);
        CHECK((judge({.maker = test.maker, .battery = test.laptop}, {.folder = test.folder}) != COMPAT_NO) ==
              test.fits);
    }
}

TEST_CASE("the last word found in the motherboard's maker gives the marker, and each is logged")
{
    logcapture_t log;
    const auto marker = [](const wchar_t *maker) {
        const teststate_t state({.maker = maker});
        return std::string(marker_detect(&state));
    };
    CHECK(marker(L"") == "");
    CHECK(marker(L"Hewlett-Packard") == "HP_nb");
    CHECK(marker(L"ASRock") == "OEM_nb");
    // Both words occur in "Hewlett-Packard", and the later match replaces the earlier one. The
    // empty maker logs nothing, and ASRock logs its marker without a match.
    CHECK(logcapture_take(&log) == "Matched marker: 'Acer_nb'(packard)\nMatched marker: 'HP_nb'(hewle)\n"
                                   "Marker: 'HP_nb'\nMarker: 'OEM_nb'\n");
    // The last word is the last in the order of the search, not in the name: "dell" stands later
    // in the text, yet Sony wins.
    CHECK(marker(L"SONY dell") == "Sony_nb");
    CHECK(marker(L"Apple by Intel") == "OEM_nb");
}

TEST_CASE("the USB 3.0 folders are each for one root hub, named by the first hardware ID")
{
    // Lower case and the revision at the end check that neither keeps the hub from being
    // recognized.
    const std::wstring second = L"iusb3\\root_hub30&vid_8086&pid_1e31&rev_04";
    const std::wstring fourth = L"IUSB3\\ROOT_HUB30&VID_8086&PID_8C31";
    const std::wstring any = L"IUSB3\\ROOT_HUB30";
    CHECK(judge({}, {.folder = "usb\\Intel_2nd\\"}, {second, any}) == COMPAT_SIGNED);
    CHECK(judge({}, {.folder = "usb\\intel_4th\\"}, {fourth, any}) == COMPAT_SIGNED);
    CHECK(judge({}, {.folder = "usb\\intel_2nd\\"}, {fourth, any}) == COMPAT_NO);
    CHECK(judge({}, {.folder = "usb\\intel_4th\\"}, {second, any}) == COMPAT_NO);
    // The device does have the right hub ID, but in second place, and it is the first one that
    // decides.
    CHECK(judge({}, {.folder = "usb\\intel_4th\\"}, {any, fourth}) == COMPAT_NO);

    const testbundle_t bundle({.devices = {{.compatibleids = {fourth}}}},
                              {{.infs = {{.ids = {text_narrow(fourth)}, .folder = "intel_4th\\"}}}});
    // The ID does give a candidate, so the refusal comes from the missing hardware ID and not from
    // a failed search.
    REQUIRE(bundle.matcher.devices[0].count == 1);
    CHECK(bundle.matcher.hwids[0].compat == COMPAT_NO);
}
