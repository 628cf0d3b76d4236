// The journal that a run leaves in its extraction folder.

#include "install/journal.h"
#include "fuzz/checks.h"

#include <algorithm>
#include <vector>

/// Windows' own comparison of names is not to be had here; any key that folds case will do.
static std::wstring fuzz_pathkey(std::wstring_view path)
{
    std::wstring key(path);
    std::ranges::transform(key, key.begin(), [](wchar_t c) {
        return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    });
    return key;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The records are ASCII words, so a byte for each character reaches every rule; the paths may be
    // anything.
    const std::vector<wchar_t> text(data, data + size);
    const std::optional<journal_t> journal = journal_parse({text.data(), text.size()}, fuzz_pathkey);
    if (!journal)
        return 0;

    // Whatever a journal says, it names nothing outside its folder.
    bool below = true;
    for (const auto *paths : {&journal->made, &journal->kept})
        below &= std::ranges::all_of(*paths, journal_isbelow);
    for (const displaced_t &entry : journal->displaced)
        below &= journal_isbelow(entry.original) && journal_isbelow(entry.aside);
    fuzz_require(below, "every path stays below the folder");
    const auto is_journal = [](const std::wstring &path) {
        return fuzz_pathkey(path) == fuzz_pathkey(JOURNAL_NAME);
    };
    bool elsewhere =
        std::ranges::none_of(journal->made, is_journal) && std::ranges::none_of(journal->kept, is_journal);
    for (const displaced_t &entry : journal->displaced)
        elsewhere &= !is_journal(entry.original) && !is_journal(entry.aside);
    fuzz_require(elsewhere, "no path is the journal's own");

    // What it says is what it reads back as.
    const std::optional<journal_t> again = journal_parse(journal_text(*journal), fuzz_pathkey);
    fuzz_require(again && again->made == journal->made && again->kept == journal->kept &&
                     again->displaced.size() == journal->displaced.size() && again->levels == journal->levels,
                 "the journal's own text reads back as the same entries");
    return 0;
}
