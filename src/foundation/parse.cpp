#include "foundation/parse.h"

#include "foundation/bytestring.h"
#include "foundation/log.h"

#include <algorithm>
#include <cstring>

constexpr size_t TOKENSTORE_CAPACITY = 65536;
constexpr size_t SUBSTITUTION_MAX = 4094;
constexpr char CTRL_Z = 0x1A;
constexpr std::string_view DIGITS = "0123456789";

constexpr int FIRST_PLAUSIBLE_YEAR = 1990;
constexpr int LAST_PLAUSIBLE_YEAR = 2013;

static bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

static bool is_linebreak(char c)
{
    return c == '\r' || c == '\n';
}

static char *trim_end(const char *begin, char *end)
{
    while (end > begin && is_blank(end[-1]))
        end--;
    return end;
}

void parse_init(parse_t *parser, hash_t *strings)
{
    *parser = {};
    parser->strings = strings;
    heap_init(&parser->subst_heap, ID_PARSE, &parser->subst, TOKENSTORE_CAPACITY);
}

void parse_free(parse_t *parser)
{
    if (parser->subst_heap.used > 0)
        log("Parse_used %d\n", parser->subst_heap.used);
    heap_free(&parser->subst_heap);
}

void parse_setsection(parse_t *parser, char *text, section_t section)
{
    parser->cur = text + section.begin;
    parser->end = text + section.end;
}

static char *parse_lookup(const parse_t *parser, const char *key, const char *key_end)
{
    return reinterpret_cast<char *>(hash_find(parser->strings, {key, key_end}));
}

/// A token that is one reference becomes the [Strings] text itself, without a copy.
static bool parse_substwhole(parse_t *parser)
{
    char *key = parser->tok + 1;
    const bool closed = key < parser->tok_end && parser->tok_end[-1] == '%';
    char *key_end = closed ? parser->tok_end - 1 : parser->tok_end;
    // In "%Mfg% Inc" the words after the reference are no part of a key, and keep their case.
    if (closed || std::find(key, key_end, '%') == key_end)
        strtolower({key, key_end});

    char *text = parse_lookup(parser, key, key_end);
    if (text) {
        parser->tok = text;
        parser->tok_end = text + std::strlen(text);
    }
    return text != nullptr;
}

static void parse_substembedded(parse_t *parser)
{
    char result[SUBSTITUTION_MAX];
    size_t length = 0;
    const auto append = [&](std::string_view text) {
        length += text.copy(result + length, sizeof result - length);
    };

    bool replaced = false;
    char *const end = parser->tok_end;
    for (char *at = parser->tok; at < end; at++) {
        char *closing = *at == '%' ? std::find(at + 1, end, '%') : end;
        if (closing < end) {
            strtolower({at + 1, closing});
            if (const char *text = parse_lookup(parser, at + 1, closing)) {
                append(text);
                replaced = true;
                // The character after a reference is copied unexamined, so it never opens another.
                at = closing + 1;
                if (at == end)
                    break;
            }
        }
        append({at, 1});
    }

    const int32_t offset = replaced ? heap_memcpyz(&parser->subst_heap, {result, length}) : HEAP_REFUSED;
    if (offset != HEAP_REFUSED) {
        parser->tok = parser->subst + offset;
        parser->tok_end = parser->tok + length;
    }
}

static void parse_subst(parse_t *parser)
{
    const char *percent = std::find(parser->tok, parser->tok_end, '%');
    if (percent == parser->tok_end || (percent == parser->tok && parse_substwhole(parser)))
        return;
    parse_substembedded(parser);
}

static void parse_settoken(parse_t *parser, char *begin, char *end)
{
    parser->tok = begin;
    parser->tok_end = end;
    parse_subst(parser);
}

static void parse_skipspace(parse_t *parser)
{
    while (parser->cur < parser->end && (is_blank(*parser->cur) || *parser->cur == '\\'))
        parser->cur++;
}

static void parse_skiptokey(parse_t *parser)
{
    for (parse_skipspace(parser); parser->cur < parser->end; parse_skipspace(parser)) {
        if (*parser->cur == ';')
            parser->cur = std::find_if(parser->cur, parser->end, is_linebreak);
        else if (is_linebreak(*parser->cur) || *parser->cur == CTRL_Z)
            parser->cur++;
        else
            return;
    }
}

bool parse_readkey(parse_t *parser)
{
    parser->tok = parser->tok_end = nullptr;
    parse_skiptokey(parser);

    char *key = parser->cur;
    char *at = key;
    while (at < parser->end && *at != '=') {
        if (*at == ';')
            at = std::find_if(at, parser->end, is_linebreak);
        else if (is_linebreak(*at++))
            key = at;
    }
    parser->cur = at;
    if (at == parser->end)
        return false;

    parser->cur++;
    char *key_end = trim_end(key, at);
    if (key < key_end && *key == '"') {
        key++;
        key_end = std::max(key, key_end - 1);
    }
    parse_settoken(parser, key, key_end);
    return true;
}

static bool parse_readquoted(parse_t *parser)
{
    char *value = parser->cur + 1;
    char *stop = std::find_if(value, parser->end, [](char c) { return c == '"' || is_linebreak(c); });
    if (stop == parser->end)
        return false;

    // Without its closing quote the value takes in the line break, as if the quote came after that.
    char *value_end = *stop == '"' ? stop : stop + 1;
    parser->cur = value_end + std::min<ptrdiff_t>(2, parser->end - value_end);
    parse_settoken(parser, value, value_end);
    return true;
}

static bool parse_readunquoted(parse_t *parser)
{
    char *value = parser->cur;
    char *stop =
        std::find_if(value, parser->end, [](char c) { return c == ',' || c == ';' || is_linebreak(c); });
    if (stop == parser->end)
        return false;

    const bool more = *stop == ',';
    parser->cur = more ? stop + 1 : stop;
    parse_settoken(parser, value, trim_end(value, stop));
    return more || parser->tok < parser->tok_end;
}

bool parse_readvalue(parse_t *parser)
{
    parser->tok = parser->tok_end = parser->cur;
    if (parser->cur[-1] != '=' && parser->cur[-1] != ',')
        return false;
    parse_skipspace(parser);
    if (parser->cur == parser->end)
        return false;
    return *parser->cur == '"' ? parse_readquoted(parser) : parse_readunquoted(parser);
}

static void skip_to(std::string_view *text, size_t position)
{
    text->remove_prefix(std::min(position, text->size()));
}

/// Takes a number and the one separator after its digits off the front of the text.
static int32_t parse_getnum(std::string_view *text)
{
    const int32_t number = strtoint(*text);
    skip_to(text, text->find_first_not_of(DIGITS));
    skip_to(text, 1);
    return number;
}

int parse_gethex(std::string_view token)
{
    skip_to(&token, token.find_first_not_of("0x"));
    char digits[2];
    const std::span<char> read(digits, token.copy(digits, sizeof digits));
    strtoupper(read);

    int value = 0;
    for (const char digit : read)
        value = value * 16 + (digit <= '9' ? digit - '0' : digit - 'A' + 10);
    return value;
}

static datecheck_t date_check(const version_t *date)
{
    const auto has_day = [&](int days) { return date->day >= 1 && date->day <= days; };
    const bool leap = date->year % 4 == 0 && (date->year % 100 != 0 || date->year % 400 == 0);
    const int month = date->month;

    if (month < 1 || month > 12)
        return DATE_BAD_MONTH;
    if (month == 2 && !has_day(leap ? 29 : 28))
        return DATE_BAD_DAY_OF_FEBRUARY;
    if ((month == 4 || month == 6 || month == 9 || month == 11) && !has_day(30))
        return DATE_BAD_DAY_OF_30;
    if (!has_day(31))
        return DATE_BAD_DAY_OF_31;
    if (date->year < FIRST_PLAUSIBLE_YEAR)
        return DATE_TOO_EARLY;
    return date->year > LAST_PLAUSIBLE_YEAR ? DATE_TOO_LATE : DATE_VALID;
}

datecheck_t parse_getdate(std::string_view token, version_t *version)
{
    skip_to(&token, token.find_first_of(DIGITS));
    version->month = parse_getnum(&token);
    version->day = parse_getnum(&token);
    version->year = parse_getnum(&token);
    if (version->year < 100)
        version->year += 1900;
    return date_check(version);
}

void parse_getver(std::string_view token, version_t *version)
{
    version->ver1 = parse_getnum(&token);
    version->ver2 = parse_getnum(&token);
    version->ver3 = parse_getnum(&token);
    version->ver4 = parse_getnum(&token);
}
