// 8-bit strings. Letters above ASCII change case by the locale that log_start selects.
#pragma once

#include <span>
#include <string_view>

void strtolower(std::span<char> text);
void strtoupper(std::span<char> text);

/// A terminated copy that the caller releases with free(); null when there is no memory.
[[nodiscard]] char *strdup_n(std::string_view text);

/// The same, in lower case.
[[nodiscard]] char *strtolower_dup(std::string_view text);

[[nodiscard]] bool strequal_nocase(std::string_view a, std::string_view b);
[[nodiscard]] bool strcontains_nocase(std::string_view text, std::string_view part);

/// The decimal number at the start of the text, as atoi reads it; one that is too large wraps around.
[[nodiscard]] int strtoint(std::string_view text);
