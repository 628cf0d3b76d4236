#include "foundation/text.h"

#include "foundation/bytestring.h"
#include "foundation/cmdline.h"
#include "support/logcapture.h"

#include <doctest/doctest.h>

#include <utility>

using namespace std::string_view_literals;

TEST_CASE("formats are Microsoft's, and a result that does not fit is cut")
{
    // %S takes the width opposite to that of the format, so the last argument is wide here and
    // narrow in the next line.
    CHECK(text_format("%s %ws %S", "a", L"b", L"c") == "a b c");
    CHECK(text_format(L"%s %ws %S", L"a", L"b", "c") == L"a b c");
    for (const size_t length : {TEXT_MAX, TEXT_MAX + 1, 3 * TEXT_MAX}) {
        CHECK(text_format("%s", std::string(length, 'x').c_str()) == std::string(TEXT_MAX, 'x'));
        CHECK(text_format(L"%s", std::wstring(length, L'x').c_str()) == std::wstring(TEXT_MAX, L'x'));
    }
}

TEST_CASE("narrowing never turns a look-alike into a separator or a quote")
{
    // A best-fit conversion would turn these full-width forms into two dots, a backslash and a
    // quote, which could change a path or a command line.
    CHECK(text_narrow(L"\uFF0E\uFF0E\uFF3C\uFF02\u00E9") == std::string(4, '?') + "\xE9");
}

TEST_CASE("a text file is read by its byte-order mark, and any text survives being written")
{
    // The last sample ends in an odd byte, which is dropped since it is only half a character.
    for (const std::string_view bytes :
         {"a\xE9"sv, "\xEF\xBB\xBF\x61\xC3\xA9"sv, "\xFF\xFE\x61\0\xE9\0"sv, "\xFE\xFF\0a\0\xE9?"sv})
        CHECK(text_decode(bytes_fromtext(bytes)) == L"a\u00E9");

    CHECK(text_encode(L"a\u00E9") == "a\xE9");
    // In the code page the last text would begin with the bytes FF FE and be read back as UTF-16,
    // so it has to be written another way.
    for (const std::wstring_view text : {L""sv, L"\u0416"sv, L"\u00FF\u00FE looks like a mark"sv})
        CHECK(text_decode(bytes_fromtext(text_encode(text))) == text);
}

TEST_CASE("UTF-16 file content loses its byte-order marks on the way to the code page")
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a\0\xE9\0"sv, "a\xE9"sv},
        {"\xFF\xFE[\0]\0"sv, "[]"sv},
        {"\xFF\xFE\xFF\xFE\x16\x04;\0"sv, "?;"sv},
        {"\xFF\0a\0"sv, "a"sv},
    };
    for (const auto &[utf16, ansi] : cases) {
        CAPTURE(utf16);
        char out[8] = "#######";
        CHECK(std::string_view(out, unicode2ansi(bytes_fromtext(utf16), out)) == ansi);
    }

    logcapture_t capture;
    char out[2];
    CHECK(unicode2ansi({}, out) == 0);
    CHECK(unicode2ansi(bytes_fromtext("a\0"sv), {}) == 0);
    // Three characters do not fit in two bytes, which Windows reports as error 122, and the result
    // is 0 rather than a part.
    CHECK(unicode2ansi(bytes_fromtext("a\0b\0c\0"sv), out) == 0);
    CHECK(logcapture_take(&capture) == "Error in:\nError out:\nError:122\n");
}

TEST_CASE("letters above ASCII change case too")
{
    std::string text = "Az\xC4\xE9\x80";
    strtolower(text);
    CHECK(text == "az\xE4\xE9\x80");
    strtoupper(text);
    CHECK(text == "AZ\xC4\xC9\x80");
    CHECK(text_endswith_nocase(L"\u0436.7Z", L"\u0416.7z"));
    // The text is shorter than the ending, so the comparison must not start before it.
    CHECK(!text_endswith_nocase(L"7z", L".7z"));
}

TEST_CASE("a quoted argument is split back unchanged")
{
    for (const std::wstring argument :
         {L"", L"two words", L"C:\\folder\\", L"\\\\server\\a\\\\", L"a\" -other \"b", L"a\\\"b", L"\"\""})
        CHECK(cmdline_splitargs(cmdline_quote(argument) + L" next") ==
              std::vector<std::wstring>{argument, L"next"});
}
