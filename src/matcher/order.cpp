#include "matcher/order.h"

#include "foundation/log.h"

#include <algorithm>
#include <cstring>

bool hwidmatch_isbetter(const hwidmatch_t &a, const hwidmatch_t &b)
{
    if (a.compat != b.compat)
        return a.compat > b.compat;
    if (a.score != b.score)
        return a.score < b.score;
    if (const int later = version_comparedate(hwidmatch_getversion(&a), hwidmatch_getversion(&b)))
        return later > 0;
    if (a.decorscore != b.decorscore)
        return a.decorscore > b.decorscore;
    if (a.folderscore != b.folderscore)
        return a.folderscore > b.folderscore;
    return (a.status & ~STATUS_DUP) > (b.status & ~STATUS_DUP);
}

static bool hwidmatch_isduplicate(const hwidmatch_t *a, const hwidmatch_t *b)
{
    return hwidmatch_getinfchecksum(a) == hwidmatch_getinfchecksum(b) &&
           std::strcmp(hwidmatch_gethwid(a), hwidmatch_gethwid(b)) == 0 &&
           hwidmatch_getmodelsection(a) == hwidmatch_getmodelsection(b);
}

void candidates_sort(std::span<hwidmatch_t> candidates)
{
    // A selection sort, because its exchanges decide among candidates that tie, and so which pack is used.
    for (auto place = candidates.begin(); place != candidates.end(); ++place)
        std::iter_swap(place, std::min_element(place, candidates.end(), hwidmatch_isbetter));

    for (auto later = candidates.begin(); later != candidates.end(); ++later) {
        const auto repeats = [&](const hwidmatch_t &earlier) {
            return hwidmatch_isduplicate(&earlier, &*later);
        };
        if (std::any_of(candidates.begin(), later, repeats))
            later->status |= STATUS_DUP;
    }
}

void matcher_sort(matcher_t *matcher)
{
    for (const devicematch_t &device : matcher_devices(matcher))
        candidates_sort(matcher_candidates(matcher, &device));
    timer_stop(&time_matcher);
}
