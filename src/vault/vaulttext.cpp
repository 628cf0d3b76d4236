#include "vault/vaulttext.h"

#include "vault/langkeys.h"
#include "vault/themekeys.h"

#include <algorithm>

#define KEY_NAME(name) L"" #name,
constexpr const wchar_t *lang_nametable[] = {LANG_KEYS(KEY_NAME)};
constexpr const wchar_t *theme_nametable[] = {THEME_KEYS(KEY_NAME, KEY_NAME)};
#undef KEY_NAME

constexpr keynames_t lang_keynames = lang_nametable;
constexpr keynames_t theme_keynames = theme_nametable;

constexpr std::wstring_view BLANKS = L" \t\r";
constexpr size_t NOT_FOUND = std::wstring_view::npos;

static std::wstring_view skip_blanks(std::wstring_view text)
{
    return text.substr(std::min(text.find_first_not_of(BLANKS), text.size()));
}

// The id of the key that the first word of `text` names, or -1.
static int vault_findvar(const vault_t *vault, std::wstring_view text)
{
    text = skip_blanks(text);
    const auto found = vault->keyhash.find(text.substr(0, text.find_first_of(BLANKS)));
    return found == vault->keyhash.end() ? -1 : found->second;
}

// Only \n and \0 are escapes: bitmap paths are written with single backslashes.
static std::wstring unescape(std::wstring_view quoted)
{
    std::wstring text;
    while (!quoted.empty() && text.size() < VAULT_TEXT_LIMIT) {
        if (quoted.starts_with(L"\\n") || quoted.starts_with(L"\\0")) {
            text += quoted[1] == L'n' ? L'\n' : L'\0';
            quoted.remove_prefix(2);
        } else {
            text += quoted[0] == L'\r' ? L' ' : quoted[0];
            quoted.remove_prefix(1);
        }
    }
    return text;
}

static int digit_value(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// The C library would need a terminated copy, and its long is wider where this file is fuzzed.
static int32_t read_number(std::wstring_view text)
{
    const int base = text.find(L"0x") == NOT_FOUND ? 10 : 16;

    text = skip_blanks(text);
    const bool negative = text.starts_with(L'-');
    if (negative || text.starts_with(L'+'))
        text.remove_prefix(1);
    if (base == 16 && (text.starts_with(L"0x") || text.starts_with(L"0X")))
        text.remove_prefix(2);

    // Themes rely on the limit: the colour 0xFF000000, "no fill", reads as 0x7FFFFFFF.
    const int64_t limit = negative ? -int64_t{INT32_MIN} : INT32_MAX;
    int64_t magnitude = 0;
    for (const wchar_t c : text) {
        const int digit = digit_value(c);
        if (digit < 0 || digit >= base)
            break;
        magnitude = std::min(magnitude * base + digit, limit);
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

static void assign_value(const vault_t *vault, vaultentry_t *entry, std::wstring_view value)
{
    const size_t open = value.find(L'"');
    const size_t close = open == NOT_FOUND ? NOT_FOUND : value.find(L'"', open + 1);
    if (close != NOT_FOUND) {
        entry->text = unescape(value.substr(open + 1, close - open - 1));
        entry->number = 0;
    } else if (const int other = vault_findvar(vault, value); other >= 0) {
        entry->text = vault->entries[other].text;
        entry->number = vault->entries[other].number;
    } else {
        entry->text.clear();
        entry->number = read_number(value);
    }
    entry->init = true;
}

static void parse_line(vault_t *vault, std::wstring_view line)
{
    line = line.substr(0, line.find(L"//"));
    const size_t equals = line.find(L'=');
    if (equals == NOT_FOUND)
        return;

    if (const int key = vault_findvar(vault, line.substr(0, equals)); key >= 0)
        assign_value(vault, &vault->entries[key], line.substr(equals + 1));
}

vault_t vault_create(keynames_t keynames)
{
    vault_t vault;
    for (const wchar_t *name : keynames) {
        vault.keyhash.emplace(name, static_cast<int>(vault.entries.size()));
        vault.entries.emplace_back().name = name;
    }
    return vault;
}

void vault_parse(vault_t *vault, std::wstring_view text)
{
    text = text.substr(0, text.find(L'\0'));
    while (!text.empty()) {
        const std::wstring_view line = text.substr(0, text.find(L'\n'));
        parse_line(vault, line);
        text.remove_prefix(std::min(line.size() + 1, text.size()));
    }
}
