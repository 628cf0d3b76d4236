#include "install/journal.h"

#include <algorithm>
#include <map>
#include <ranges>

constexpr std::wstring_view HEADER = L"KFW journal 1";
constexpr std::wstring_view KEEP = L"keep";
constexpr std::wstring_view LEVELS = L"levels ";
constexpr std::wstring_view MADE = L"made ";
constexpr std::wstring_view GONE = L"gone ";
constexpr std::wstring_view ASIDE = L"aside ";
constexpr std::wstring_view BACK = L"back ";

/// No folder lies deeper than that below a drive's root.
constexpr int LEVELS_MAX = 2048;

constexpr wchar_t BYTEORDER = 0xFEFF;

static std::wstring journal_line(std::wstring_view kind, std::wstring_view value)
{
    std::wstring line(kind);
    line += value;
    line += L'\n';
    return line;
}

std::wstring journal_made(std::wstring_view relative)
{
    return journal_line(MADE, relative);
}

std::wstring journal_gone(std::wstring_view relative)
{
    return journal_line(GONE, relative);
}

std::wstring journal_aside(std::wstring_view original, std::wstring_view aside)
{
    return journal_line(ASIDE, std::wstring(original) + L'\t' + std::wstring(aside));
}

std::wstring journal_back(std::wstring_view aside)
{
    return journal_line(BACK, aside);
}

std::wstring journal_text(const journal_t &journal)
{
    std::wstring text = journal_line(HEADER, L"");
    if (journal.levels > 0)
        text += journal_line(LEVELS, std::to_wstring(journal.levels));
    for (const std::wstring &relative : journal.made)
        text += journal_made(relative);
    for (const displaced_t &entry : journal.displaced)
        text += journal_aside(entry.original, entry.aside);
    if (journal.keep)
        text += journal_line(KEEP, L"");
    for (const std::wstring &relative : journal.kept)
        text += journal_made(relative);
    return text;
}

bool journal_isbelow(std::wstring_view relative)
{
    if (relative.empty())
        return false;
    for (auto part : relative | std::views::split(L'\\')) {
        const std::wstring_view name(part.begin(), part.end());
        if (name.empty() || name == L"." || name == L"..")
            return false;
        const auto unsafe = [](wchar_t c) {
            return c < L' ' || std::wstring_view(L"/:*?\"<>|").find(c) != std::wstring_view::npos;
        };
        if (std::ranges::any_of(name, unsafe))
            return false;
    }
    return true;
}

struct madeentry_t {
    std::wstring relative;
    bool kept;
};

/// The journal as it is read: what was made, by its key, so that a folder that went takes what lay in it;
/// and what went aside, with the places in that list of those that wait under each name, the latest last.
struct reading_t {
    pathkey_t key;
    std::wstring journal_key; ///< Of the journal itself, which no record may name.
    journal_t journal;
    std::map<std::wstring, madeentry_t> made;
    std::vector<bool> settled;
    std::map<std::wstring, std::vector<size_t>> waiting;
};

static bool reading_levels(reading_t *reading, std::wstring_view value)
{
    if (value.empty() || value.size() > 4 ||
        !std::ranges::all_of(value, [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return false;
    reading->journal.levels = std::stoi(std::wstring(value));
    return reading->journal.levels <= LEVELS_MAX;
}

/// A path that a record may name: below the folder, and not the journal.
static bool reading_path(const reading_t *reading, std::wstring_view relative)
{
    return journal_isbelow(relative) && reading->key(relative) != reading->journal_key;
}

static void reading_gone(reading_t *reading, std::wstring_view relative)
{
    paths_erase(&reading->made, reading->key(relative));
}

static bool reading_aside(reading_t *reading, std::wstring_view value)
{
    const size_t tab = value.find(L'\t');
    if (tab == std::wstring_view::npos)
        return false;
    const std::wstring_view original = value.substr(0, tab), aside = value.substr(tab + 1);
    if (!reading_path(reading, original) || !reading_path(reading, aside))
        return false;
    reading->waiting[reading->key(aside)].push_back(reading->journal.displaced.size());
    reading->journal.displaced.push_back(
        {std::wstring(original), std::wstring(original), std::wstring(aside)});
    reading->settled.push_back(false);
    return true;
}

static void reading_back(reading_t *reading, std::wstring_view aside)
{
    const auto found = reading->waiting.find(reading->key(aside));
    if (found == reading->waiting.end() || found->second.empty())
        return;
    reading->settled[found->second.back()] = true;
    found->second.pop_back();
}

static bool reading_record(reading_t *reading, std::wstring_view line)
{
    const auto value = [&](std::wstring_view kind, std::wstring_view *rest) {
        if (!line.starts_with(kind))
            return false;
        *rest = line.substr(kind.size());
        return true;
    };
    std::wstring_view rest;
    if (line == KEEP) {
        reading->journal.keep = true;
        return true;
    }
    if (value(LEVELS, &rest))
        return reading_levels(reading, rest);
    if (value(ASIDE, &rest))
        return reading_aside(reading, rest);
    if (value(MADE, &rest) && reading_path(reading, rest)) {
        reading->made.emplace(reading->key(rest), madeentry_t{std::wstring(rest), reading->journal.keep});
        return true;
    }
    if (value(GONE, &rest) && reading_path(reading, rest)) {
        reading_gone(reading, rest);
        return true;
    }
    if (value(BACK, &rest) && reading_path(reading, rest)) {
        reading_back(reading, rest);
        return true;
    }
    return false;
}

std::optional<journal_t> journal_parse(std::wstring_view text, pathkey_t key)
{
    reading_t reading = {.key = key,
                         .journal_key = key(JOURNAL_NAME),
                         .journal = {},
                         .made = {},
                         .settled = {},
                         .waiting = {}};
    bool first = true;
    for (size_t end; (end = text.find(L'\n')) != std::wstring_view::npos; text.remove_prefix(end + 1)) {
        const std::wstring_view line = text.substr(0, end);
        if (first ? line != HEADER : !reading_record(&reading, line))
            return std::nullopt;
        first = false;
    }
    if (first)
        return std::nullopt;
    for (const madeentry_t &entry : reading.made | std::views::values)
        (entry.kept ? reading.journal.kept : reading.journal.made).push_back(entry.relative);
    size_t at = 0;
    std::erase_if(reading.journal.displaced, [&](const displaced_t &) { return reading.settled[at++]; });
    return reading.journal;
}

std::optional<std::wstring> journal_decode(std::span<const uint8_t> bytes)
{
    if (bytes.size() < sizeof(wchar_t) || bytes.size() % sizeof(wchar_t) != 0)
        return std::nullopt;
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    for (size_t i = 0; i < text.size(); i++)
        text[i] = static_cast<wchar_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    if (text.front() != BYTEORDER)
        return std::nullopt;
    return text.substr(1);
}

bool journal_isstillborn(std::span<const uint8_t> bytes)
{
    if (std::ranges::all_of(bytes, [](uint8_t byte) { return byte == 0; }))
        return true;
    const std::wstring first = journal_encode(journal_line(HEADER, L""));
    if (bytes.size() >= first.size() * sizeof(wchar_t))
        return false;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] != static_cast<uint8_t>(first[i / 2] >> (i % 2 * 8)))
            return false;
    }
    return true;
}

std::wstring journal_encode(std::wstring_view text)
{
    return BYTEORDER + std::wstring(text);
}
