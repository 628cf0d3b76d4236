// The order of a device's candidates, and which of them repeat another.
#pragma once

#include "matcher/matcher.h"

#include <span>

/// Whether `a` belongs before `b`: by compatibility, score, date, decoration, folder and status without
/// STATUS_DUP, the first of them that differs deciding. Candidates that none of them tells apart tie.
[[nodiscard]] bool hwidmatch_isbetter(const hwidmatch_t &a, const hwidmatch_t &b);

/// Orders one device's candidates best first, and marks with STATUS_DUP each that has the ID and models
/// section of a candidate before it, in an INF of the same checksum. Candidates that tie stand as a selection
/// sort leaves them, which exchanges each place with the first of the best candidates at or after it.
void candidates_sort(std::span<hwidmatch_t> candidates);
