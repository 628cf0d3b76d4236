/*
 * Changes case in place, copies, compares and reads numbers, with char_lower and char_upper
 * deciding each letter for the others. Texts carry their length, so they need no terminator and
 * may hold zero bytes.
 */
#include "foundation/bytestring.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

// ASCII never goes through the locale: a Turkish one would turn "PCI" and "pci" into different keys.
static char char_lower(char c)
{
    // tolower takes only EOF and the values of an unsigned char, while a plain char above ASCII
    // can be negative.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80)
        return static_cast<char>(std::tolower(byte));
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

static char char_upper(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80)
        return static_cast<char>(std::toupper(byte));
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void strtolower(std::span<char> text)
{
    for (char &c : text)
        c = char_lower(c);
}

void strtoupper(std::span<char> text)
{
    for (char &c : text)
        c = char_upper(c);
}

char *strdup_n(std::string_view text)
{
    auto *copy = static_cast<char *>(std::malloc(text.size() + 1));
    // copy returns the count of characters, which is also the terminator's index.
    if (copy)
        copy[text.copy(copy, text.size())] = '\0';
    return copy;
}

char *strtolower_dup(std::string_view text)
{
    char *copy = strdup_n(text);
    if (copy)
        strtolower({copy, text.size()});
    return copy;
}

bool strequal_nocase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, {}, char_lower, char_lower);
}

bool strcontains_nocase(std::string_view text, std::string_view part)
{
    // An empty part is found everywhere, but search reports it as an empty range, the same as no
    // match.
    return part.empty() || !std::ranges::search(text, part, {}, char_lower, char_lower).empty();
}

int strtoint(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);

    // Unsigned, so that overflow wraps by definition: "4294967297" gives 1.
    uint32_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    return static_cast<int>(negative ? 0 - number : number);
}
