// The INF tokenizer: reads the "key = value, value" lines of a section and replaces their %key% references.
// Stored indexes depend on its every quirk: there is no line continuation, a last unquoted value needs a
// line break after it, and the character after a closing quote is always taken for the separator.
#pragma once

#include "foundation/hash.h"
#include "foundation/heap.h"
#include "foundation/version.h"

#include <span>
#include <string_view>

/// A section's body, as offsets into the INF text.
struct section_t {
    int32_t begin;
    int32_t end;
};

/// What is wrong with a date, in the numbers that the parser's remarks use.
enum datecheck_t {
    DATE_VALID,
    DATE_TOO_EARLY,
    DATE_TOO_LATE,
    DATE_BAD_DAY_OF_31,
    DATE_BAD_DAY_OF_30,
    DATE_BAD_DAY_OF_FEBRUARY,
    DATE_BAD_MONTH,
};

/// The text is changed as it is read: references are lower-cased where they stand.
struct parse_t {
    char *cur;
    char *end;
    char *tok;
    char *tok_end;
    heap_t subst_heap; ///< Tokens in which references were replaced.
    char *subst;
    hash_t *strings; ///< The [Strings] keys, with terminated texts as values.
};

void parse_init(parse_t *parser, hash_t *strings);
void parse_free(parse_t *parser);

void parse_setsection(parse_t *parser, char *text, section_t section);

/// Moves to the next line that has a '=' and makes its key the token. False at the end of the section.
[[nodiscard]] bool parse_readkey(parse_t *parser);

/// Makes the line's next value the token. False, with an empty token, when there is none.
bool parse_readvalue(parse_t *parser);

/// The token, good until the next read. The caller may change its case.
inline std::span<char> parse_gettoken(const parse_t *parser)
{
    return {parser->tok, parser->tok_end};
}

inline std::string_view parse_getstr(const parse_t *parser)
{
    return {parser->tok, parser->tok_end};
}

/// The first two hexadecimal digits of a token after any leading '0' and 'x'.
[[nodiscard]] int parse_gethex(std::string_view token);

/// Reads month, day and year. They are stored whatever the result.
datecheck_t parse_getdate(std::string_view token, version_t *version);

/// Reads four numbers; those that are missing are 0.
void parse_getver(std::string_view token, version_t *version);
