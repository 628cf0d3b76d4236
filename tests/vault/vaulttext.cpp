#include "vault/vaulttext.h"

#include <doctest/doctest.h>

using namespace std::string_view_literals;

constexpr const wchar_t *test_keys[] = {L"A", L"B"};

// The value of A, which was 77, after the text.
static vaultentry_t parsed(std::wstring_view text)
{
    vault_t vault = vault_create(test_keys);
    vault_parse(&vault, L"A = 77");
    vault_parse(&vault, text);
    return vault.entries[0];
}

TEST_CASE("a value without two quotes is a number or a copy of another key")
{
    const struct {
        std::wstring_view text;
        int32_t number;
    } cases[] = {
        {L"A = 10", 10},
        {L"A=-5px", -5},
        {L"\t A  ignored\t=\t+3\r\n", 3},
        {L"A = 0x10 // 0x20", 16},
        {L"A = 10 // 0x20", 10},
        {L"A = 10 0x", 16},
        {L"A = 0X10", 0},
        {L"A = -0xaF", -0xAF},
        {L"A = 0xFF000000", INT32_MAX},
        {L"A = -99999999999999999999999", INT32_MIN},
        {L"A =", 0},
        {L"A = 1\nA = 2", 2},
        {L"A = \"text\"\nA = 4", 4},
        {L"A = \"http://example.org\"", 0},
        {L"B = 5\r\nA = B\r\nB = 6", 5},
        {L"A = A", 77},
        {L"a = 1\nAB = 2\n= 3\nA 4\n// A = 5\nA // = 6", 77},
        {L"\0A = 1"sv, 77},
    };
    for (const auto &[text, number] : cases) {
        CAPTURE(std::string(text.begin(), text.end()));
        CHECK(parsed(text).number == number);
        CHECK(parsed(text).text.empty());
    }
}

TEST_CASE("a quoted value is a text with two escapes")
{
    const struct {
        std::wstring_view text;
        std::wstring_view value;
    } cases[] = {
        {LR"(A = B " x = 0x1 " "more")", L" x = 0x1 "},      {LR"(A = "")", L""},
        {LR"(A = "one\ntwo\0three")", L"one\ntwo\0three"sv}, {LR"(A = "dir\file\")", LR"(dir\file\)"},
        {L"B = \"first\"\nA = B\nB = \"second\"", L"first"},
    };
    for (const auto &[text, value] : cases) {
        CAPTURE(std::string(text.begin(), text.end()));
        CHECK(parsed(text).text == value);
        CHECK(parsed(text).number == 0);
    }
}

TEST_CASE("an over-long text is cut")
{
    CHECK(parsed(L"A = \"" + std::wstring(100'000, L'x') + L"\"").text ==
          std::wstring(VAULT_TEXT_LIMIT, L'x'));
}
