#include "matcher/order.h"

#include "foundation/log.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

/// What makes a candidate a duplicate of another: the same ID in the same models section of the same INF.
struct dupkey_t {
    uint32_t checksum;
    std::string_view hwid;
    std::string section;

    bool operator==(const dupkey_t &) const = default;
};

struct dupkey_hash {
    size_t operator()(const dupkey_t &key) const
    {
        const size_t text =
            std::hash<std::string_view>{}(key.hwid) * 31 + std::hash<std::string>{}(key.section);
        return text * 31 + key.checksum;
    }
};

/// The best rank among the places of each span: a segment tree, whose node k has the children 2k and 2k+1.
/// Place p is the leaf `leaves + p`; a place that is settled, or beyond the candidates, holds no rank.
struct ranktree_t {
    size_t leaves;
    std::vector<int32_t> best;
};

constexpr int32_t NO_RANK = INT32_MAX;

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

/// For each candidate, how many sets of candidates that tie are better than it: 0 for the best, and one
/// number for candidates that tie.
static std::vector<int32_t> candidates_rank(std::span<const hwidmatch_t> candidates)
{
    std::vector<int32_t> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    const auto isbetter = [&](int32_t a, int32_t b) {
        return hwidmatch_isbetter(candidates[a], candidates[b]);
    };
    std::ranges::sort(order, isbetter);

    std::vector<int32_t> ranks(candidates.size());
    int32_t rank = 0;
    for (size_t i = 0; i < order.size(); i++) {
        if (i > 0 && isbetter(order[i - 1], order[i]))
            rank++;
        ranks[order[i]] = rank;
    }
    return ranks;
}

static ranktree_t ranktree_make(std::span<const int32_t> ranks)
{
    ranktree_t tree = {std::bit_ceil(std::max<size_t>(ranks.size(), 1)), {}};
    tree.best.assign(2 * tree.leaves, NO_RANK);
    std::ranges::copy(ranks, tree.best.begin() + static_cast<ptrdiff_t>(tree.leaves));
    for (size_t node = tree.leaves - 1; node >= 1; node--)
        tree.best[node] = std::min(tree.best[2 * node], tree.best[2 * node + 1]);
    return tree;
}

static int32_t ranktree_get(const ranktree_t *tree, size_t place)
{
    return tree->best[tree->leaves + place];
}

static void ranktree_set(ranktree_t *tree, size_t place, int32_t rank)
{
    size_t node = tree->leaves + place;
    tree->best[node] = rank;
    for (node /= 2; node >= 1; node /= 2)
        tree->best[node] = std::min(tree->best[2 * node], tree->best[2 * node + 1]);
}

/// The first place that holds the best rank.
static size_t ranktree_findbest(const ranktree_t *tree)
{
    size_t node = 1;
    while (node < tree->leaves)
        node = tree->best[2 * node] == tree->best[node] ? 2 * node : 2 * node + 1;
    return node - tree->leaves;
}

void candidates_sort(std::span<hwidmatch_t> candidates)
{
    // The order is that of a selection sort, because its exchanges decide among candidates that tie, and so
    // which pack is used. They are made here as it makes them: each place takes the first of the best
    // candidates at or after it, which the tree finds in log n steps, and gives it its own.
    ranktree_t tree = ranktree_make(candidates_rank(candidates));
    for (size_t place = 0; place < candidates.size(); place++) {
        const size_t best = ranktree_findbest(&tree);
        std::swap(candidates[place], candidates[best]);
        ranktree_set(&tree, best, ranktree_get(&tree, place));
        ranktree_set(&tree, place, NO_RANK);
    }

    std::unordered_set<dupkey_t, dupkey_hash> seen;
    seen.reserve(candidates.size());
    for (hwidmatch_t &candidate : candidates) {
        const dupkey_t key = {hwidmatch_getinfchecksum(&candidate), hwidmatch_gethwid(&candidate),
                              hwidmatch_getmodelsection(&candidate)};
        if (!seen.insert(key).second)
            candidate.status |= STATUS_DUP;
    }
}

void matcher_sort(matcher_t *matcher)
{
    for (const devicematch_t &device : matcher_devices(matcher))
        candidates_sort(matcher_candidates(matcher, &device));
    timer_stop(&time_matcher);
}
