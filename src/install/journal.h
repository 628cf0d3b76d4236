// The journal that a run keeps in its extraction folder: what it is about to create there and what it is
// about to move out of its way, each noted before it is done. A run that is killed leaves it complete, and
// the next run reads it to undo what was left half done. The text is read as outside input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Lies in the extraction folder itself.
constexpr wchar_t JOURNAL_NAME[] = L"kfw.journal";

/// How paths below the folder are told apart, as Windows tells names apart, without regard to case: two
/// paths are the same where their keys are. The journal's reader and the work folder take the same one.
using pathkey_t = std::wstring (*)(std::wstring_view path);

/// What was in the run's way, and waits under another name to be put back. Paths below the folder.
struct displaced_t {
    std::wstring relative; ///< Where the run writes in its place, as the run spells it.
    std::wstring original; ///< Its own name on disk, under which it goes back.
    std::wstring aside;
};

/// What a journal says is still to be undone. Paths below the folder; the made ones in the order of their
/// keys, so that what lies in a folder comes after it.
struct journal_t {
    int levels = 0; ///< The folder itself and those above it that the run created, counted upwards.
    std::vector<std::wstring> made;     ///< Created by the run, or about to be, and to be removed.
    std::vector<displaced_t> displaced; ///< Not yet put back; `relative` is `original`.
    /// From here on, what the run creates is meant to stay: it goes only where it stands in the way of
    /// what is put back.
    bool keep = false;
    std::vector<std::wstring> kept;
};

/// The opening of a journal that already holds those entries. Records are appended to it one by one, and a
/// made one counts as kept when `keep` is set.
[[nodiscard]] std::wstring journal_text(const journal_t &journal);

// One record each, line end included.
[[nodiscard]] std::wstring journal_made(std::wstring_view relative);
/// What the run made there has gone, or is no longer its own, with everything below it.
[[nodiscard]] std::wstring journal_gone(std::wstring_view relative);
[[nodiscard]] std::wstring journal_aside(std::wstring_view original, std::wstring_view aside);
/// The file or folder moved aside under that name is back under its own.
[[nodiscard]] std::wstring journal_back(std::wstring_view aside);

/// Removes a path, and every one below it, from a table keyed by paths in one case.
template <typename table_t>
void paths_erase(table_t *paths, const std::wstring &key)
{
    const std::wstring below = key + L'\\';
    const auto first = paths->lower_bound(below);
    auto end = first;
    while (end != paths->end() && end->first.starts_with(below))
        ++end;
    paths->erase(first, end);
    paths->erase(key);
}

/// Whether a path stays below the folder whatever folder that is: relative, without a drive, a stream, a
/// wildcard, an empty, "." or ".." part.
[[nodiscard]] bool journal_isbelow(std::wstring_view relative);

/// The entries that a journal's text leaves to be undone. A last line without its line end is one that a
/// killed run was writing, before it did what the line says, and is passed over. Nothing when the text is not
/// a journal, which begins with its first line whole, or a line or a path in it is not understood, or names
/// the journal itself.
[[nodiscard]] std::optional<journal_t> journal_parse(std::wstring_view text, pathkey_t key);

/// The text of a journal's bytes, which are UTF-16 with a byte-order mark; nothing when they are not.
[[nodiscard]] std::optional<std::wstring> journal_decode(std::span<const uint8_t> bytes);

/// What a run that was killed as it began its journal leaves: nothing yet, the start of the first line, or,
/// after a power cut, zeros in its place. It lists nothing, and is the run's to remove.
[[nodiscard]] bool journal_isstillborn(std::span<const uint8_t> bytes);

/// The text with its byte-order mark, as it is written.
[[nodiscard]] std::wstring journal_encode(std::wstring_view text);
