// The journal that a run leaves in its extraction folder.

#include "install/journal.h"
#include "fuzz/checks.h"

#include <algorithm>
#include <vector>

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The records are ASCII words, so a byte for each character reaches every rule; the paths may be
    // anything.
    const std::vector<wchar_t> text(data, data + size);
    const std::optional<journal_t> journal = journal_parse({text.data(), text.size()});
    if (!journal)
        return 0;

    // Whatever a journal says, it names nothing outside its folder.
    bool below = true;
    for (const auto *paths : {&journal->made, &journal->kept})
        below &= std::ranges::all_of(*paths, journal_isbelow);
    for (const displaced_t &entry : journal->displaced)
        below &= journal_isbelow(entry.original) && journal_isbelow(entry.aside);
    fuzz_require(below, "every path stays below the folder");

    // What it says is what it reads back as.
    const std::optional<journal_t> again = journal_parse(journal_text(*journal));
    fuzz_require(again && again->made == journal->made && again->kept == journal->kept &&
                     again->displaced.size() == journal->displaced.size() && again->levels == journal->levels,
                 "the journal's own text reads back as the same entries");
    return 0;
}
