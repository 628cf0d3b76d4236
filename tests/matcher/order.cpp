#include "matcher/order.h"

#include "foundation/text.h"
#include "support/world.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstring>
#include <random>

// The order as it was first defined, and still is: a selection sort, whose exchanges decide among candidates
// that tie. Then each candidate is compared with every one before it.
static void selection_sort(std::span<hwidmatch_t> candidates)
{
    for (auto place = candidates.begin(); place != candidates.end(); ++place)
        std::iter_swap(place, std::min_element(place, candidates.end(), hwidmatch_isbetter));

    const auto isduplicate = [](const hwidmatch_t &a, const hwidmatch_t &b) {
        return hwidmatch_getinfchecksum(&a) == hwidmatch_getinfchecksum(&b) &&
               std::strcmp(hwidmatch_gethwid(&a), hwidmatch_gethwid(&b)) == 0 &&
               hwidmatch_getmodelsection(&a) == hwidmatch_getmodelsection(&b);
    };
    for (auto later = candidates.begin(); later != candidates.end(); ++later) {
        if (std::any_of(candidates.begin(), later,
                        [&](const hwidmatch_t &earlier) { return isduplicate(earlier, *later); }))
            later->status |= STATUS_DUP;
    }
}

/// Each candidate's `rank`, which the order does not read and the tests use to tell candidates apart, and a
/// "d" after a duplicate.
static std::string tags(std::span<const hwidmatch_t> candidates)
{
    std::string text;
    for (const hwidmatch_t &candidate : candidates)
        text += text_format("%d%s ", candidate.rank, candidate.status & STATUS_DUP ? "d" : "");
    return text;
}

/// Entries of two dates, in sections and IDs that differ, each INF in two packs: copies of one another.
static testbundle_t bundle_ofentries()
{
    const std::vector<testinf_t> infs = {
        {.ids = {"X\\1", "X\\2"}, .description = "a", .date = "01/01/2010", .decorations = {"NT", "NTamd64"}},
        {.ids = {"X\\1"}, .description = "b", .name = "b.inf", .date = "01/01/2011"},
        {.ids = {"X\\2"},
         .description = "c",
         .name = "c.inf",
         .date = "01/01/2010",
         .decorations = {"NT.6.1"}},
    };
    return testbundle_t({.devices = {{.hardwareids = {L"X\\1", L"X\\2"}}}},
                        {{L"a.7z", infs}, {L"b.7z", infs}});
}

TEST_CASE("candidates stand as a selection sort leaves them, ties included, and the first of copies is kept")
{
    const testbundle_t bundle = bundle_ofentries();
    const std::span<const hwidmatch_t> entries = matcher_candidates(&bundle.matcher, bundle.matcher.devices);
    REQUIRE(entries.size() == 12);

    // Few values for each key, so that most candidates tie.
    constexpr compat_t compats[] = {COMPAT_YES, COMPAT_SIGNED, COMPAT_NO};
    constexpr uint32_t scores[] = {0xFF0000, 0, 0x8000};
    constexpr int32_t decorscores[] = {0, 2, 1};
    constexpr int32_t folderscores[] = {0, 3, 5};
    constexpr int32_t statuses[] = {STATUS_BETTER, STATUS_BETTER | STATUS_DUP, STATUS_SAME | STATUS_CURRENT};

    std::mt19937 random(1);
    for (int size = 0; size <= 300; size++) {
        for (size_t variety = 1; variety <= std::size(compats); variety++) {
            const auto pick = [&](const auto &values) { return values[random() % variety]; };
            std::vector<hwidmatch_t> candidates;
            for (int32_t tag = 0; tag < size; tag++) {
                hwidmatch_t candidate = entries[random() % entries.size()];
                candidate.rank = tag;
                candidate.compat = pick(compats);
                candidate.score = pick(scores);
                candidate.decorscore = pick(decorscores);
                candidate.folderscore = pick(folderscores);
                candidate.status = pick(statuses);
                candidates.push_back(candidate);
            }
            std::vector<hwidmatch_t> expected = candidates;
            selection_sort(expected);

            CAPTURE(size);
            CAPTURE(variety);
            candidates_sort(candidates);
            REQUIRE(tags(candidates) == tags(expected));
        }
    }

    // C and C' tie and A is better: A takes the place of C, which then stands behind C'.
    std::vector<hwidmatch_t> example(3, entries[0]);
    for (int32_t tag = 0; tag < 3; tag++) {
        example[tag].rank = tag;
        example[tag].compat = tag == 2 ? COMPAT_SIGNED : COMPAT_YES;
    }
    candidates_sort(example);
    CHECK(tags(example) == "2 1d 0d ");
}
