// Windows versions, dates and driver versions as people read them. For any thread.
#pragma once

#include "inventory/state.h"

#include <string>

struct osname_t {
    int code; ///< major * 10 + minor
    const wchar_t *name;
};

constexpr osname_t os_names[] = {
    {50, L"Windows 2000"}, {51, L"Windows XP"}, {60, L"Windows Vista"},
    {61, L"Windows 7"},    {62, L"Windows 8"},  {63, L"Windows 8.1"},
};

/// The name of the state's Windows, or "Unknown OS".
[[nodiscard]] const wchar_t *get_winverstr(const state_t *state);

/// The short date of the state's locale; STR_HINT_UNKNOWN for a year before 1000 or a day that never was.
[[nodiscard]] std::wstring date_tostr(const state_t *state, const version_t *date);

/// The four numbers with periods between them.
[[nodiscard]] std::wstring version_numbers(const version_t *version);

/// STR_HINT_VERSION and the four numbers, or STR_HINT_UNKNOWN in their place when the first is negative.
[[nodiscard]] std::wstring version_tostr(const version_t *version);
