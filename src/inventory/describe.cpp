#include "inventory/describe.h"

#include "foundation/text.h"
#include "vault/vault.h"

#include <windows.h>

#include <iterator>
#include <utility>

constexpr int FIRST_KNOWN_YEAR = 1000;

const wchar_t *get_winverstr(const state_t *state)
{
    for (const osname_t &os : os_names) {
        if (os.code == target_version(state_target(state)))
            return os.name;
    }
    return L"Unknown OS";
}

/// The way there and back refuses a day that never was, and fills in the weekday.
static bool date_tosystemtime(const version_t *date, SYSTEMTIME *time)
{
    if (!std::in_range<WORD>(date->year) || !std::in_range<WORD>(date->month) ||
        !std::in_range<WORD>(date->day))
        return false;
    *time = {};
    time->wYear = static_cast<WORD>(date->year);
    time->wMonth = static_cast<WORD>(date->month);
    time->wDay = static_cast<WORD>(date->day);
    FILETIME filetime;
    return SystemTimeToFileTime(time, &filetime) && FileTimeToSystemTime(&filetime, time);
}

std::wstring date_tostr(const state_t *state, const version_t *date)
{
    SYSTEMTIME time;
    if (date->year >= FIRST_KNOWN_YEAR && date_tosystemtime(date, &time)) {
        // A snapshot may name a locale that this computer lacks.
        for (const LCID locale : {LCID{state->locale}, LCID{LOCALE_USER_DEFAULT}}) {
            wchar_t text[100];
            if (GetDateFormatW(locale, 0, &time, nullptr, text, std::size(text)))
                return text;
        }
    }
    return lang_copy(STR_HINT_UNKNOWN);
}

std::wstring version_numbers(const version_t *version)
{
    return text_format(L"%d.%d.%d.%d", version->ver1, version->ver2, version->ver3, version->ver4);
}

std::wstring version_tostr(const version_t *version)
{
    return lang_copy(STR_HINT_VERSION) +
           (version->ver1 < 0 ? lang_copy(STR_HINT_UNKNOWN) : version_numbers(version));
}
