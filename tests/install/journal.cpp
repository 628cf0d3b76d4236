/*
 * Runs hand-written and generated journals through the parser, the decoder and the check for a
 * journal cut off at its beginning. Bytes and text are tested apart: journal_decode turns UTF-16
 * bytes into text, and journal_parse replays the records of a text into what is made, set aside
 * and kept. The parser is given ledger_key, by which two spellings of a path count as one. The
 * final test joins writer and parser, so a change to the format has to hold on both sides.
 */
#include "install/journal.h"

#include "foundation/text.h"
#include "install/ledger.h"

#include <doctest/doctest.h>

// Adds the header and ends each record with a newline, so `lines({})` is a valid journal without
// entries. A record that is to be cut short has to be appended by the caller, as with `made tw`.
static std::wstring lines(std::initializer_list<std::wstring_view> records)
{
    std::wstring text = L"KFW journal 1\n";
    for (const std::wstring_view record : records)
        text += std::wstring(record) + L'\n';
    return text;
}

static bool operator==(const displaced_t &a, const displaced_t &b)
{
    return a.relative == b.relative && a.original == b.original && a.aside == b.aside;
}

TEST_CASE("a journal lists what is still the run's and what still waits to go back")
{
    using paths_t = std::vector<std::wstring>;
    const struct {
        std::wstring text;
        paths_t made;
        paths_t asides;
        // What was made after a `keep` record. In the last case `output` follows `keep` and lands
        // here, while `lost`, made before it, is struck out by its `gone`.
        paths_t kept;
    } cases[] = {
        {lines({}), {}, {}, {}},
        // In the order of the upper-case paths, so that what lies in a folder comes after it.
        {lines({L"made net\\b.inf", L"made net", L"made Net\\A.inf"}),
         {L"net", L"Net\\A.inf", L"net\\b.inf"},
         {},
         {}},
        // What went takes what lay in it, whatever the spelling, and nothing beside it.
        {lines({L"made net", L"made net\\a.inf", L"made network", L"gone NET"}), {L"network"}, {}, {}},
        {lines({L"aside a.inf\ta.inf.kfwold", L"made a.inf"}), {L"a.inf"}, {L"a.inf.kfwold"}, {}},
        {lines({L"aside a.inf\ta.inf.kfwold", L"made a.inf", L"gone a.inf", L"back a.inf.kfwold"}),
         {},
         {},
         {}},
        // Only the latest of two that went aside under one name is back.
        {lines({L"aside a\ta.kfwold", L"back a.kfwold", L"aside a\ta.kfwold", L"aside b\tb.kfwold"}),
         {},
         {L"a.kfwold", L"b.kfwold"},
         {}},
        // The line that a killed run was writing when it died was not acted on.
        {lines({L"made one"}) + L"made tw", {L"one"}, {}, {}},
        {lines({L"made lost", L"keep", L"made output", L"gone lost"}), {}, {}, {L"output"}},
    };
    for (const auto &[text, made, asides, kept] : cases) {
        CAPTURE(text_narrow(text));
        const std::optional<journal_t> journal = journal_parse(text, ledger_key);
        REQUIRE(journal);
        CHECK(journal->made == made);
        CHECK(journal->kept == kept);
        paths_t waiting;
        for (const displaced_t &entry : journal->displaced)
            waiting.push_back(entry.aside);
        CHECK(waiting == asides);
    }
}

TEST_CASE("a journal that is not understood, leads out of its folder or names itself, is not read at all")
{
    // One bad record refuses the whole text, good ones with it: in the last text `made a` is fine,
    // but a second header follows it. A header without its newline is refused as well, although a
    // record cut in the same way is merely dropped.
    for (const std::wstring &text : {std::wstring(L""),
                                     std::wstring(L"KFW jour"),
                                     std::wstring(L"KFW journal 1"),
                                     std::wstring(L"made a\n"),
                                     lines({L"make a"}),
                                     lines({L"made kfw.journal"}),
                                     lines({L"gone KFW.Journal"}),
                                     lines({L"aside kfw.journal\tkfw.journal.kfwold"}),
                                     lines({L"aside mine.txt\tkfw.journal"}),
                                     lines({L"back kfw.journal"}),
                                     lines({L"made ..\\a"}),
                                     lines({L"made a\\..\\..\\b"}),
                                     lines({L"made C:\\Windows"}),
                                     lines({L"made \\\\server\\share"}),
                                     lines({L"made \\a"}),
                                     lines({L"made a\\"}),
                                     lines({L"made a\\\\b"}),
                                     lines({L"made a:stream"}),
                                     lines({L"made *"}),
                                     lines({L"made "}),
                                     lines({L"aside a"}),
                                     lines({L"aside a\t..\\a"}),
                                     lines({L"levels -1"}),
                                     lines({L"levels 1x"}),
                                     lines({L"levels 99999"}),
                                     lines({L"back ."}),
                                     lines({L"made a"}) + L"KFW journal 1\n"}) {
        CAPTURE(text_narrow(text));
        CHECK_FALSE(journal_parse(text, ledger_key));
    }
}

static std::span<const uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

TEST_CASE("only UTF-16 with its byte-order mark is the text of a journal")
{
    using namespace std::string_view_literals;
    // The `sv` suffix keeps the zero bytes, at the first of which a plain C string would end.
    // These are eight bytes: the mark, which is not part of the result, and three letters of two
    // bytes.
    CHECK(journal_decode(bytes_of("\xFF\xFEK\0F\0W\0"sv)) == L"KFW");
    CHECK(journal_decode(bytes_of("\xFF\xFE"sv)) == L"");
    // Refused in turn are one-byte text, the UTF-8 mark, the big-endian mark, half a code unit
    // after a good mark, and no bytes at all. The mark alone, by contrast, is an empty text.
    for (const std::string_view refused :
         {"KFW journal 1\nmade mine.txt\n"sv, "\xEF\xBB\xBFKFW journal 1\n"sv, "\xFE\xFF\0K"sv, "\xFF\xFEK"sv,
          ""sv})
        CHECK_FALSE(journal_decode(bytes_of(refused)));
    const std::wstring text = journal_text({});
    const std::wstring encoded = journal_encode(text);
    CHECK(journal_decode(bytes_of(
              {reinterpret_cast<const char *>(encoded.data()), encoded.size() * sizeof(wchar_t)})) == text);
}

TEST_CASE(
    "a run killed as it began its journal leaves part of its first line, or zeros, and nothing else does")
{
    using namespace std::string_view_literals;
    const std::wstring first = journal_encode(journal_text({}));
    const std::string_view whole(reinterpret_cast<const char *>(first.data()),
                                 first.size() * sizeof(wchar_t));
    // Starts at the empty file and stops one byte short of the whole, so it also cuts between the
    // two bytes of a letter. The whole line is a valid journal and is among the refused ones
    // below.
    for (size_t size = 0; size < whole.size(); size++)
        CHECK(journal_isstillborn(bytes_of(whole.substr(0, size))));
    CHECK(journal_isstillborn(bytes_of(std::string(42, '\0'))));
    // The last text differs from a beginning of the first line just in its number, so it must not
    // pass for a cut one. Its `2` is written `\x32` because `\0` followed by `2` would be read as
    // the single octal escape `\02`.
    for (const std::string_view other :
         {whole, "\xFF\xFEm\0y\0"sv, "KFW"sv, "\xFF\xFEK\0F\0W\0 \0j\0o\0u\0r\0n\0a\0l\0 \0\x32\0"sv})
        CHECK_FALSE(journal_isstillborn(bytes_of(other)));
}

TEST_CASE("the text of a journal reads back as the same entries")
{
    // One name holds a space and letters outside ASCII: a space also ends the verb of a record, so
    // it must survive inside a path.
    const journal_t journal = {
        .levels = 2,
        .made = {L"example", L"example\\net\\a.inf", L"install64.exe"},
        .displaced = {{L"drv0\\d0.inf", L"drv0\\d0.inf", L"drv0\\d0.inf.kfwold"},
                      {L"\u0434\u0438\u0441\u043a \u4e00", L"\u0434\u0438\u0441\u043a \u4e00",
                       L"\u0434\u0438\u0441\u043a \u4e00.kfwold"}},
        .keep = true,
        .kept = {L"output\\b.inf"},
    };
    std::optional<journal_t> read = journal_parse(journal_text(journal) + journal_made(L"later"), ledger_key);
    REQUIRE(read);
    CHECK(read->levels == 2);
    CHECK(read->made == journal.made);
    CHECK(read->displaced == journal.displaced);
    // The appended record comes after the `keep` in the text, so `later` counts as kept and not as
    // made. It is listed first though it was written last, because the order goes by path.
    CHECK(read->kept == std::vector<std::wstring>{L"later", L"output\\b.inf"});
}
