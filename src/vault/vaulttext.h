// The KEY = value text of languages and themes, and the table of values that it fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// A longer text is cut, so that no file can make a value too big to copy or to paint.
constexpr size_t VAULT_TEXT_LIMIT = 4095;

/// A number has no text, and a text has the number 0, so a value of the wrong kind is harmless to read.
struct vaultentry_t {
    const wchar_t *name = nullptr;
    std::wstring text; ///< May hold NULs.
    int32_t number = 0;
    bool init = false; ///< Some text has assigned the key.
};

struct vault_t {
    std::vector<vaultentry_t> entries; ///< By key id.
    std::unordered_map<std::wstring_view, int> keyhash;
};

/// The names of the keys, by id.
using keynames_t = std::span<const wchar_t *const>;
extern const keynames_t lang_keynames;
extern const keynames_t theme_keynames;

/// A vault with one unassigned entry for each name. The names must outlive it.
[[nodiscard]] vault_t vault_create(keynames_t keynames);

/// Assigns the keys that `text` sets, up to its first NUL, and leaves the others. What is not understood is
/// ignored. The vault keeps no reference to `text`.
void vault_parse(vault_t *vault, std::wstring_view text);
