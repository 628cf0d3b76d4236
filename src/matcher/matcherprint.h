// The candidates in the log, as a table.
#pragma once

#include "matcher/matcher.h"

#include <array>

/// The widths of the table's text columns. All zero prints each text as wide as it is.
using colwidths_t = std::array<int, 7>;

/// Widens the columns so that the candidate's texts fit.
void hwidmatch_measurecols(const hwidmatch_t *candidate, colwidths_t *widths);

void hwidmatch_printrow(const hwidmatch_t *candidate, const colwidths_t &widths = {},
                        const char *prefix = "");

/// Every device with its driver and its candidates, under LOG_VERBOSE_MATCHER.
void matcher_print(const matcher_t *matcher);
