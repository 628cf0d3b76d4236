/*
 * Checks how the section of an INF is split into keys and values, and how dates, versions and
 * scores are read from single tokens. The token cases go through tokens_of, which runs a fresh
 * parser over one section and writes what it read as one string, so a missing, extra or misplaced
 * token shows in a plain comparison. Other expectations pin the exact result for malformed input,
 * which is stored or cut rather than refused.
 */
#include "foundation/parse.h"

#include "foundation/guard.h"
#include "support/logcapture.h"

#include <doctest/doctest.h>

#include <array>
#include <string>

struct tokencase_t {
    std::string text;
    std::string tokens;
};

/// Every key as "key=" and every value as "<value>". The section lies inside a text that goes on after it.
static std::string tokens_of(const std::string &section)
{
    hash_t strings;
    // Keys are matched without regard to case, which is why %MFG% and %mfg% both find "Mfg".
    hash_init(&strings, ID_STRINGS, 16, HASH_FLAG_KEYS_NOCASE);
    for (const auto &[key, value] : {std::pair{"Mfg", "Example"}, {"a", "Ay"}, {"b", "Bee"}, {"ref", "%a%"}})
        hash_add(&strings, key, reinterpret_cast<intptr_t>(value), HASH_MODE_KEEP);
    parse_t parser;
    parse_init(&parser, &strings);
    const scopeguard_t free_both([&] {
        parse_free(&parser);
        hash_free(&strings);
    });

    // The range passed below leaves out the bracket in front and the tail. A parser that read past
    // the end would close an open quote there or report the key Beyond.
    std::string text = "]" + section + "\",\nBeyond=end\n";
    parse_setsection(&parser, text.data(), {1, static_cast<int32_t>(1 + section.size())});
    std::string tokens;
    while (parse_readkey(&parser)) {
        tokens.append(parse_getstr(&parser)).append("=");
        while (parse_readvalue(&parser))
            tokens.append("<").append(parse_getstr(&parser)).append(">");
    }
    return tokens;
}

static void check_tokens(std::initializer_list<tokencase_t> cases)
{
    for (const tokencase_t &test : cases) {
        CAPTURE(test.text);
        CHECK(tokens_of(test.text) == test.tokens);
    }
}

TEST_CASE("lines are split into a key and values")
{
    // An empty value between commas counts, but one at the end of the line does not: "a,,b," gives
    // three values. A lone carriage return ends a line too, and a second equals sign belongs to
    // the value.
    check_tokens({
        {"Key \t= A b \t, C\r\n", "Key=<A b><C>"},
        {"K=\r\nL=a\rM=b=c\n", "K=L=<a>M=<b=c>"},
        {"K=a,,b,\n", "K=<a><><b>"},
        {"; x=y\n\n\x1A\\ K = a, b ; c, d=e\nL=f;\n", "K=<a><b>L=<f>"},
        {"dropped ; x=y\r\nK=a\n", "K=<a>"},
        {" \t=a\n", "=<a>"},
        {"\"K, 1\" = a\n", "K, 1=<a>"},
        {"K= \"a, b ; c \",\"\",d\r\nL=e\n", "K=<a, b ; c ><><d>L=<e>"},
        {"K=\xC4\xFF,a\"b\n", "K=<\xC4\xFF><a\"b>"},
        {"no key at all", ""},
    });
}

TEST_CASE("the quirks that stored indexes depend on are kept")
{
    // Without a line break at the end of the section an unquoted last value is lost, while a
    // quoted one that is closed survives. A quote left open takes the line break into the value,
    // and the two characters after it vanish, here "xy".
    check_tokens({
        {"K=a,\\\r\n  b\r\n", "K=<a>"},
        {"K=\\\\a\\b\\\n", "K=<a\\b\\>"},
        {"K=a,b", "K=<a>"},
        {"K=\"a\"", "K=<a>"},
        {"K=\"a", "K="},
        {"K=\"a\" ,b\n", "K=<a>"},
        {"K=\"a\nxyL=b\n", "K=<a\n>L=<b>"},
        {"K=\"a\n", "K=<a\n>"},
        {"dropped\n  K=a\n", "  K=<a>"},
        {"\"Key=a\n\"=b\n", "Ke=<a>=<b>"},
    });
}

TEST_CASE("references are replaced by their strings, and unknown ones stay in lower case")
{
    // A replacement is not searched again, so %ref% stays at %a%. In "X%No%b%" the percent sign
    // that ends the unknown name also opens %b%, which gives "X%noBee".
    check_tokens({
        {"%MFG%=%mfg%,\"%Mfg%\",%Mfg\n", "Example=<Example><Example><Example>"},
        {"K=%MFG% Inc,By %A% And %B%.\n", "K=<Example Inc><By Ay And Bee.>"},
        {"K=%Unknown%,X%Unknown%Y\n", "K=<%unknown%><X%unknown%Y>"},
        {"K=%a%%b%\n", "K=<Ay%b%>"},
        {"K=X%No%b%\n", "K=<X%noBee>"},
        {"K=%ref%,(%ref%)\n", "K=<%a%><(%a%)>"},
        {"K=%,%%,100%\n", "K=<%><%%><100%>"},
    });
}

TEST_CASE("a substitution that is too long is cut, and only the copied ones are logged")
{
    logcapture_t capture;
    // A value that is nothing but one reference needs no copy, so nothing is logged.
    CHECK(tokens_of("K=%mfg%\n") == "K=<Example>");
    CHECK(logcapture_take(&capture) == "");

    const std::string filler(4090, 'x');
    // 4090 letters and the "Exam" of "Example" make 4094 characters, one fewer than the count
    // logged.
    CHECK(tokens_of("K=" + filler + "%mfg%" + filler + "\n") == "K=<" + filler + "Exam>");
    CHECK(logcapture_take(&capture) == "Parse_used 4095\n");
}

TEST_CASE("a date is stored whatever is wrong with it")
{
    // The highest code that applies wins: 02/29/1900 lies before 1990, which alone gives 1, but
    // has a day that February lacked that year, so it gives 5. A year of two digits counts from
    // 1900, and parts that are missing read as 0.
    const struct {
        std::string token;
        int day, month, year, code;
    } cases[] = {
        {"02/29/2000", 29, 2, 2000, 0},
        {"x 1-2-1990", 2, 1, 1990, 0},
        {"12/31/2013", 31, 12, 2013, 0},
        {"12/31/1989", 31, 12, 1989, 1},
        {"01/02/03", 2, 1, 1903, 1},
        {"07/21/2014", 21, 7, 2014, 2},
        {"01/32/2010", 32, 1, 2010, 3},
        {"7", 0, 7, 1900, 3},
        {"04/31/2010", 31, 4, 2010, 4},
        {"02/29/1900", 29, 2, 1900, 5},
        {"02/30/2012", 30, 2, 2012, 5},
        {"13/01/2010", 1, 13, 2010, 6},
        {"", 0, 0, 1900, 6},
    };
    for (const auto &test : cases) {
        CAPTURE(test.token);
        version_t date = {};
        CHECK(parse_getdate(test.token, &date) == test.code);
        CHECK(std::array{date.day, date.month, date.year} == std::array{test.day, test.month, test.year});
    }
}

TEST_CASE("versions and featurescores are read leniently")
{
    const std::pair<std::string, std::array<int32_t, 4>> versions[] = {
        {"6.1.760.165", {6, 1, 760, 165}}, {"1.2", {1, 2, 0, 0}},
        {"01,2 3x4.5", {1, 2, 3, 4}},      {"1..2", {1, 0, 2, 0}},
        {"v1.2.3.4", {0, 1, 2, 3}},
    };
    for (const auto &test : versions) {
        CAPTURE(test.first);
        // The nines show that parts absent from the text are set to 0, not left alone.
        version_t read = {9, 9, 9, 9, 9, 9, 9};
        parse_getver(test.first, &read);
        CHECK(std::array{read.ver1, read.ver2, read.ver3, read.ver4} == test.second);
    }

    // "0x100" gives 16 from its first two digits, yet "0x00FE" gives 254, so leading zeros do not
    // use up those two.
    const std::pair<std::string, int> scores[] = {{"0xFE", 254}, {"fe", 254},   {"0x00FE", 254}, {"0x01", 1},
                                                  {"0x10", 16},  {"0x100", 16}, {"0x0", 0},      {"", 0}};
    for (const auto &test : scores) {
        CAPTURE(test.first);
        CHECK(parse_gethex(test.first) == test.second);
    }
}
