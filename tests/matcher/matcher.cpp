/*
 * Checks how the matcher finds candidates for a device, scores them, compares them with the
 * installed driver and puts them in order. A testbundle_t is matched as it is built, so most tests
 * only describe a computer and some INFs and then read the results. For single values,
 * candidate_of returns the record of a lone candidate; for order and duplicates, descriptions
 * lists the candidates by name, best first. Several tables repeat the same input for six versions
 * of Windows in 32 and 64 bits, because signature, section and folder are judged against both.
 */
#include "matcher/matcher.h"

#include "foundation/options.h"
#include "foundation/text.h"
#include "support/world.h"

#include <doctest/doctest.h>

#include <functional>

using names_t = std::vector<std::string>;

// A record of the candidate that the INF gives the device; what it points to is gone.
static hwidmatch_t candidate_of(testcomputer_t computer, testdevice_t device, testinf_t inf)
{
    // The caller's IDs are replaced on both sides, so exactly one candidate results and a table
    // entry need not name any.
    device.hardwareids = {L"X\\1"};
    computer.devices = {device};
    inf.ids = {"X\\1"};
    const testbundle_t bundle(computer, {{.infs = {inf}}});
    REQUIRE(bundle.matcher.devices[0].count == 1);
    return bundle.matcher.hwids[0];
}

static names_t descriptions(const testbundle_t &bundle, int device = 0)
{
    names_t names;
    // The mark " dup" makes duplicates visible in the same comparison that checks the order.
    for (const hwidmatch_t &candidate : matcher_candidates(&bundle.matcher, &bundle.matcher.devices[device]))
        names.push_back(hwidmatch_getdesc(&candidate) +
                        std::string(candidate.status & STATUS_DUP ? " dup" : ""));
    return names;
}

TEST_CASE("every ID of a device is sought, in any case, and ranked by both of its positions")
{
    // X\EXACTLY and X\EX are there to fail: an ID has to match in full, not as a prefix in either
    // direction.
    const testbundle_t bundle(
        {.devices = {{.hardwareids = {L"x\\exact", L"X\\Close"},
                      .compatibleids = {L"X\\NONE", L"X\\CLASS"}}}},
        {{L"a.7z", {{.ids = {"X\\A", "X\\B", "X\\CLASS"}}, {.ids = {"X\\EXACTLY", "X\\EX"}}}},
         {L"b.7z", {{.ids = {"X\\CLASS"}}, {.ids = {"X\\Exact", "x\\close"}}}}});

    std::vector<int32_t> ranks;
    for (const hwidmatch_t &candidate : matcher_candidates(&bundle.matcher, bundle.matcher.devices)) {
        ranks.push_back(candidate.rank);
        // An INF without a featurescore counts as 0xFF, which stands above the 16 bits of the
        // rank.
        CHECK(candidate.score == 0xFF0000u + candidate.rank);
        CHECK(candidate.status == STATUS_BETTER);
    }
    // Lower is better. The last two digits hold the position among the device's IDs and the digit
    // before them the position in the INF, both from 0. X\Close is second on both sides, giving
    // 0x1101. X\CLASS is the device's second compatible ID: first in its INF it gives 0x2001, and
    // third in the other 0x3201.
    CHECK(ranks == std::vector{0, 0x1101, 0x2001, 0x3201});
}

TEST_CASE("another device's ID with the same hash code gives no candidate")
{
    const std::string ours = "PCI\\VEN_8086&DEV_1000&SUBSYS_01BE1028";
    const std::string theirs = "PCI\\VEN_8086&DEV_1000&SUBSYS_06881028";
    // The test is worth something only while these two strings collide, so a change to the hash
    // function stops it here.
    REQUIRE(hash_getcode(ours) == hash_getcode(theirs));

    // The first archive has nothing but the colliding ID, and the second has the right one between
    // two colliding ones. The search must compare the strings themselves and go on after a
    // mismatch.
    const testbundle_t bundle({.devices = {{.hardwareids = {text_widen(ours)}}}},
                              {{L"a.7z", {{{theirs}, "theirs"}}},
                               {L"b.7z", {{{theirs}, "theirs"}, {{ours}, "ours"}, {{theirs}, "theirs"}}}});
    CHECK(descriptions(bundle) == names_t{"ours"});
}

TEST_CASE("each device keeps its own run of candidates, or one placeholder, however many there are")
{
    testcomputer_t computer;
    for (int i = 0; i < 3000; i++)
        computer.devices.push_back({.hardwareids = {i % 2 ? L"X\\1" : L"X\\0"}});
    testbundle_t bundle(computer, {{.infs = {{{"X\\1"}, "a"}, {{"X\\1"}, "b"}}}});
    // The bundle was matched when it was built. A second run must replace those results, not
    // append to them.
    matcher_populate(&bundle.matcher);

    REQUIRE(matcher_devices(&bundle.matcher).size() == 3000);
    // The 1500 odd devices have two candidates each, and the 1500 even ones take one placeholder
    // each: 3000 + 1500.
    CHECK(bundle.matcher.hwids_heap.items == 4500);
    for (int i = 0; i < 3000; i++) {
        const devicematch_t *device = &bundle.matcher.devices[i];
        REQUIRE(device->device == &bundle.state.devices[i]);
        // Each pair of devices uses three records. Device 2 therefore starts at 3 and device 3 at
        // 4.
        REQUIRE(device->start == i + i / 2);
        REQUIRE(device->count == i % 2 * 2);
        // A placeholder points back to no device, which tells it from a real candidate.
        REQUIRE(bundle.matcher.hwids[device->start].devicematch == (i % 2 ? device : nullptr));
    }
}

TEST_CASE("a candidate's score follows its signature, install section and featurescore")
{
    // Lower is better. From Windows 6 on the featurescore fills bits 16 to 23, with 0xFF if there
    // is none, and the signature part moves to the top of the number: 0x8000 becomes 0x80000000.
    // An NTx86 catalog thus costs nothing on 32-bit Windows, but gives 0x80FF0000 on 64-bit.
    const struct {
        testinf_t inf;
        uint32_t old32, old64, new32, new64; // Before Windows 6, and from then on.
    } cases[] = {
        {{.featurescore = 0}, 0, 0, 0, 0},
        {{.featurescore = 0xF6}, 0, 0, 0x00F60000, 0x00F60000},
        {{.catalogkey = "CatalogFile.NT"}, 0, 0, 0x00FF0000, 0x00FF0000},
        {{.catalogkey = "CatalogFile.NTx86"}, 0, 0x8000, 0x00FF0000, 0x80FF0000},
        {{.catalogkey = "CatalogFile.NTamd64"}, 0x8000, 0, 0x80FF0000, 0x00FF0000},
        {{.catalogkey = "CatalogFile.NTia64"}, 0x8000, 0, 0x80FF0000, 0x00FF0000},
        {{.installext = "", .featurescore = 1, .catalogkey = ""}, 0xC000, 0xC000, 0xC0010000, 0xC0010000},
    };
    for (const auto &test : cases) {
        for (const int windows : {51, 52, 60, 61, 62, 63}) {
            CAPTURE(&test - cases);
            CAPTURE(windows);
            CHECK(candidate_of({windows, 32}, {}, test.inf).score ==
                  (windows < 60 ? test.old32 : test.new32));
            CHECK(candidate_of({windows, 64}, {}, test.inf).score ==
                  (windows < 60 ? test.old64 : test.new64));
        }
    }

    const savedoptions_t options;
    flags |= FLAG_NOFEATURESCORE;
    // The same INF would otherwise score 0x00F60000 on a Windows from 6 on, as in the table above.
    CHECK(candidate_of({}, {}, {.featurescore = 0xF6}).score == 0);
}

TEST_CASE("a folder's tags are scored against Windows, each version number on its own")
{
    const struct {
        const char *folder;
        const char *on32, *on64; // 5.1, 5.2, 6.0, 6.1, 6.2, 6.3
    } cases[] = {
        {"drv\\", "000000", "000000"},        {"drv\\WinAll\\", "111111", "111111"},
        {"drv\\7X86\\", "555777", "111333"},  {"drv\\5x64\\", "131133", "575577"},
        {"drv\\81x64\\", "111113", "555557"}, {"x86\\x64\\", "111111", "555555"},
    };
    // The digits add up: 1 for any tag, 4 for the right architecture, 2 for the right version. So
    // 7X86 gives 7 on 32-bit 6.1, 5 on 32-bit 6.0, and 3 on 64-bit 6.1. A folder without tags
    // gives 0, and in "x86\x64" it is the x64 that counts.
    for (const auto &test : cases) {
        for (const int bits : {32, 64}) {
            std::string scores;
            for (const int windows : {51, 52, 60, 61, 62, 63})
                scores +=
                    std::to_string(candidate_of({windows, bits}, {}, {.folder = test.folder}).folderscore);
            CHECK(scores == (bits == 32 ? test.on32 : test.on64));
        }
    }
}

TEST_CASE("a candidate's status compares it with the installed driver")
{
    // The default installed driver bears the date 03/01/2010, as the cases with the day before,
    // the same day and the day after show.
    const testdevice_t running = {.driver = testdriver_t{}};
    const testinf_t incompatible = {.date = "02/28/2010", .decorations = {"NTia64"}, .featurescore = 0};
    const struct {
        testdevice_t device;
        testinf_t inf;
        int32_t status;
    } cases[] = {
        {{.problem = PROBLEM_NODRIVER}, {}, 0x10},
        {{.problem = 10, .driver = testdriver_t{}}, incompatible, 0x10},
        {{.driver = {{.matchingid = L"pci\\cc_0300"}}}, {}, 0x10},
        {{.problem = PROBLEM_DISABLED, .driver = {{.matchingid = L"PCI\\CC_0300"}}}, {}, 0x22},
        {{.problem = PROBLEM_DISABLED}, {}, 0x01},
        {{}, incompatible, 0x09},
        {running, {.date = "03/02/2010", .version = "0.1"}, 0x22},
        {running, {.date = "03/01/2010", .catalogkey = ""}, 0x44},
        {running, incompatible, 0x89},
        {running, {.date = ""}, 0x82},
        {{.driver = {{.catalogbits = 0}}}, {.date = "12/31/2009"}, 0x81},
    };
    // A problem other than being disabled means missing, even with a driver installed and an INF
    // that does not fit. The general ID PCI\CC_0300, in any case, counts as no driver unless the
    // device is disabled. The date decides newer or older, so version 0.1 can be newer, and an INF
    // without a date counts as older. If the installed driver has no catalog, even an older signed
    // one is better.
    for (const auto &test : cases) {
        CAPTURE(&test - cases);
        CHECK(candidate_of({}, test.device, test.inf).status == test.status);
    }
}

// One value for each version of Windows from 5.1 to 6.3, as two hexadecimal digits and a blank.
static std::string across_windows(int bits, const std::function<int32_t(testcomputer_t)> &value)
{
    // The width of a status is fixed, so a wrong value shows up under its Windows in the same
    // place of both strings.
    std::string values;
    for (const int windows : {51, 52, 60, 61, 62, 63})
        values += text_format("%02X ", value({windows, bits}));
    return values;
}

TEST_CASE("a candidate's status follows what signs and fits a driver on each Windows")
{
    const testdevice_t running = {.driver = testdriver_t{}};
    const struct {
        testdevice_t device;
        testinf_t inf;
        const char *on32, *on64;
    } cases[] = {
        // The featurescore counts from Windows 6 on.
        {running, {.featurescore = 0}, "22 22 21 21 21 21 ", "22 22 21 21 21 21 "},
        {running, {.catalogkey = "CatalogFile.NTx86"}, "22 22 22 22 22 22 ", "24 24 24 24 24 24 "},
        {{.driver = {{.catalogbits = 32}}}, {}, "22 22 22 22 22 22 ", "21 21 21 21 21 21 "},
        {running, {.decorations = {"NTx86.6.1"}}, "2A 2A 2A 22 22 22 ", "2A 2A 2A 2A 2A 2A "},
        {{}, {.decorations = {"NTamd64"}}, "09 09 09 09 09 09 ", "01 01 01 01 01 01 "},
        {{.problem = PROBLEM_NODRIVER},
         {.decorations = {"NTamd64"}},
         "10 10 10 10 10 10 ",
         "10 10 10 10 10 10 "},
    };
    // NTx86.6.1 loses its invalid bit at 6.1, so 2A becomes 22 there, and on 64-bit Windows it
    // never does. A device that lacks its driver stays at 10 even where the section does not fit.
    // A catalog of the installed driver that covers 32 bits alone makes the signed candidate
    // better on 64-bit Windows.
    for (const auto &test : cases) {
        CAPTURE(&test - cases);
        for (const int bits : {32, 64}) {
            const std::string statuses = across_windows(bits, [&](testcomputer_t computer) {
                return candidate_of(computer, test.device, test.inf).status;
            });
            CHECK(statuses == (bits == 32 ? test.on32 : test.on64));
        }
    }
}

TEST_CASE("a device without candidates is missing its driver, runs an unknown one or needs none")
{
    const struct {
        testdevice_t device;
        int32_t status;
    } cases[] = {
        {{}, STATUS_NF_STANDARD},
        {{.problem = PROBLEM_NODRIVER}, STATUS_NF_MISSING},
        {{.problem = PROBLEM_DISABLED}, STATUS_NF_MISSING},
        {{.driver = {{L"Pci\\Cc_0300", L"Microsoft"}}}, STATUS_NF_MISSING},
        {{.problem = PROBLEM_DISABLED, .driver = {{L"X\\1", L"Microsoft"}}}, STATUS_NF_STANDARD},
        {{.problem = PROBLEM_DISABLED, .driver = {{L"X\\1"}}}, STATUS_NF_UNKNOWN},
        {{.driver = {{L"X\\1", L"microsoft"}}}, STATUS_NF_UNKNOWN},
        {{.driver = testdriver_t{}}, STATUS_NF_STANDARD},
    };
    for (const auto &test : cases) {
        CAPTURE(&test - cases);
        // With no archives, the device's own record carries the verdict. The provider is compared
        // exactly, so "microsoft" counts as unknown, while the general ID is recognized in any
        // case and means missing whoever provides it. Disabling a device lacks a driver only if
        // none is installed.
        CHECK(testbundle_t({.devices = {test.device}}).matcher.devices[0].status == test.status);
    }
}

TEST_CASE("candidates are ordered by compatibility, score, date, decoration and folder")
{
    // Worst first. Where it can, each INF beats the next in a lesser key than the one that decides.
    const std::vector<std::string> id = {"X\\1"};
    // INF 8 is the newest, but its section does not fit. 7 has the better featurescore but no
    // catalog, so 6 passes it. 5 is signed for this Windows and 6 is not. 4 passes 5 with the
    // featurescore 0xF0, 3 passes 4 by two days despite the lower version, 2 passes 3 with a
    // section for the architecture, and 1 passes 2 by its folder tag alone.
    const std::vector<testinf_t> infs = {
        {.ids = id, .description = "8", .date = "01/01/2020", .decorations = {"NTx86"}, .featurescore = 0},
        {.ids = id, .description = "7", .date = "01/01/2019", .featurescore = 0, .catalogkey = ""},
        {.ids = id, .description = "6", .name = "6.inf", .date = "01/01/2018", .osattr = "2:6.2"},
        {.ids = id, .description = "5", .date = "01/01/2017"},
        {id, "4", "7x64\\", "4.inf", "12/30/2011", "9.0", {"NTamd64.6.1"}, ".NT", 0xF0},
        {id, "3", "7x64\\", "3.inf", "01/01/2012", "1.0", {"NT.6.1"}, ".NT", 0xF0},
        {id, "2", "allx64\\", "2.inf", "01/01/2012", "1.0", {"NTamd64"}, ".NT", 0xF0},
        {id, "1", "7x64\\", "1.inf", "01/01/2012", "1.0", {"NTamd64"}, ".NT", 0xF0},
    };
    const testbundle_t bundle({.devices = {{.hardwareids = {L"X\\1"}}}}, {{.infs = infs}});
    CHECK(descriptions(bundle) == names_t{"1", "2", "3", "4", "5", "6", "7", "8"});
}

TEST_CASE("the order of candidates changes with the Windows that they are for")
{
    // F has the best featurescore, N the latest date, X fits only 32-bit Windows, and only L has a catalog,
    // which lists Windows 6.1 alone.
    const std::vector<std::string> id = {"X\\1"};
    const std::vector<testinf_t> infs = {
        {.ids = id,
         .description = "F",
         .name = "f.inf",
         .date = "01/01/2010",
         .featurescore = 0,
         .osattr = ""},
        {.ids = id, .description = "N", .name = "n.inf", .date = "01/01/2012", .osattr = ""},
        {.ids = id,
         .description = "X",
         .name = "x.inf",
         .date = "01/01/2011",
         .decorations = {"NTx86"},
         .featurescore = 0x80,
         .osattr = ""},
        {.ids = id, .description = "L", .name = "l.inf", .date = "01/01/2009", .osattr = "2:6.1"},
    };
    const struct {
        int windows;
        const char *on32, *on64;
    } cases[] = {
        {51, "NXFL", "NFLX"}, {52, "NXFL", "NFLX"}, {60, "FXNL", "FNLX"},
        {61, "LFXN", "LFNX"}, {62, "FXNL", "FNLX"}, {63, "FXNL", "FNLX"},
    };
    // On 5.x the featurescore is ignored, so the dates give N, X, F, L. From 6.0 on it comes
    // first: F with 0, X with 0x80, then N and L, which tie and fall back on the date. On 6.1 the
    // catalog lifts L to the top. On 64-bit Windows X drops to the end every time.
    for (const auto &test : cases) {
        for (const int bits : {32, 64}) {
            CAPTURE(test.windows);
            CAPTURE(bits);
            const testbundle_t bundle(
                {.windows = test.windows, .bits = bits, .devices = {{.hardwareids = {L"X\\1"}}}},
                {{.infs = infs}});
            std::string order;
            for (const std::string &name : descriptions(bundle))
                order += name;
            CHECK(order == (bits == 32 ? test.on32 : test.on64));
        }
    }
}

TEST_CASE("candidates that tie stand as a selection sort leaves them")
{
    const testbundle_t bundle({.devices = {{.hardwareids = {L"X\\1"}}}},
                              {{L"a.7z", {{{"X\\1"}, "first"}}},
                               {L"b.7z", {{{"X\\1"}, "second"}}},
                               {L"c.7z", {{.ids = {"X\\1"}, .description = "best", .featurescore = 0}}}});
    // The best stands third at first and is swapped with the first, which lands behind the second.
    // A stable sort would give "best", "first", "second" and fail here.
    CHECK(descriptions(bundle) == names_t{"best", "second", "first"});
}

TEST_CASE("only the same ID in the same section of the same INF is a duplicate")
{
    const testinf_t copied = {{"X\\1"}, "copied"};
    testinf_t better_placed = copied;
    // The folder is not part of what makes a duplicate, but its tag ranks this copy higher. So the
    // copy in b.7z leads and the one in a.7z gets the mark, although a.7z comes first.
    better_placed.folder = "7x64\\";
    const testbundle_t bundle(
        {.devices = {{.hardwareids = {L"X\\1"}}, {.hardwareids = {L"X\\2", L"X\\3"}}}},
        {{L"a.7z",
          {copied, {.ids = {"X\\2", "X\\3"}, .description = "wide", .decorations = {"NT.6", "NT.6.0"}}}},
         {L"b.7z", {better_placed, {.ids = {"X\\1"}, .description = "other", .date = "01/01/2001"}}}});
    CHECK(descriptions(bundle) == names_t{"copied", "copied dup", "other"});
    CHECK(hwidmatch_getpackname(&bundle.matcher.hwids[0]) == std::wstring(L"b.7z"));
    // Two IDs in two sections make four candidates from one INF. They differ in the ID or the
    // section, so none is a duplicate.
    CHECK(descriptions(bundle, 1) == names_t(4, "wide"));
}
