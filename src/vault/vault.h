// The language and the theme in force: built-in values, overlaid by the file that the user chose.
// Only the main thread loads; the readers say whether other threads may call them.
#pragma once

#include "vault/langkeys.h"
#include "vault/themekeys.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// A position in a selector that names no file.
constexpr int VAULT_BUILTIN = -1;

/// Loads the built-in language and theme, so that a run without a window has them too.
void vault_init_all();

/// Empties both vaults. Every text is then empty and every number 0.
void vault_free_all();

/// The text of a language key; empty for a number or a key out of range. It always ends in two NULs, so a
/// list of NUL-divided parts is terminated whatever the file says. Main thread only; valid until the next
/// load.
const wchar_t *lang_text(int key);

/// A copy of `lang_text` up to its first NUL. Any thread, also during a load.
std::wstring lang_copy(int key);

/// `lang_copy` with `value` in place of every "%d" and "%" in place of every "%%". The rest stays as it is.
std::wstring lang_format(int key, int value);

/// The number of a theme key; 0 for a text or a key out of range. Cheap. Any thread, also during a load.
int32_t theme_number(int key);

/// As `lang_text`, for a theme key.
const wchar_t *theme_text(int key);

/// The labels of the language selector: one for each file in the "langs" folder and then the automatic choice
/// for `locale`, or "English" alone. Records each entry's file for `lang_set`; the language in force stays.
std::vector<std::wstring> lang_enum(uint32_t locale);

/// The labels of the theme selector: one for each file in the "themes" folder, or "(default)" alone.
/// Records each entry's file for `theme_set`; the theme in force stays.
std::vector<std::wstring> theme_enum();

/// The position of the first theme entry whose path contains `text` in any case, or VAULT_BUILTIN.
int theme_findpath(std::wstring_view text);

/// Loads the built-in language and, over it, the file of the selector's entry at `position`, if it has one.
void lang_set(int position);

/// As `lang_set`, for the theme. The caller reloads the bitmaps afterwards.
void theme_set(int position);
