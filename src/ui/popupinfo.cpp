#include "ui/popupinfo.h"

#include "foundation/product.h"
#include "foundation/text.h"
#include "inventory/describe.h"
#include "inventory/sysinfo.h"
#include "manager/viewport.h"
#include "ui/textdata.h"
#include "vault/vault.h"

// The licence text leaves room for the two lines of credits, which are drawn over it.
constexpr int ABOUT_LICENSE_BOTTOM = 240;
constexpr int ABOUT_LINES_BEFORE_CREDITS = 3;
constexpr int ABOUT_LINES_AFTER_CREDITS = 11;

constexpr uint32_t SECONDS_PER_MINUTE = 60;

struct batteryflag_t {
    uint8_t bits;
    langkey_t text;
};

constexpr batteryflag_t battery_flags[] = {
    {BATTERY_HIGH, STR_SYSINF_HIGH},         {BATTERY_LOW, STR_SYSINF_LOW},
    {BATTERY_CRITICAL, STR_SYSINF_CRITICAL}, {BATTERY_CHARGING, STR_SYSINF_CHARGING},
    {BATTERY_ABSENT, STR_SYSINF_NOBATTERY},  {BATTERY_UNKNOWN, STR_SYSINF_UNKNOWN},
};

static void sysinfo_machine(textdata_t *td, const state_t *state)
{
    const platform_t &platform = state->platform;
    textdata_heading(td, lang_text(STR_SYSINF_WINDOWS));
    textdata_pair(
        td, STR_SYSINF_VERSION,
        text_format(L"%s (%d.%d.%d)", get_winverstr(state), platform.major, platform.minor, platform.build));
    textdata_pair(td, STR_SYSINF_UPDATE, state_getupdate(state));
    textdata_pair(td, STR_SYSINF_CPU_ARCH,
                  lang_text(state->architecture ? STR_SYSINF_64BIT : STR_SYSINF_32BIT));
    textdata_pair(td, STR_SYSINF_LOCALE, text_format(L"%X", state->locale));

    textdata_heading(td, lang_text(STR_SYSINF_ENVIRONMENT));
    textdata_pair(td, STR_SYSINF_WINDIR, state_gettext(state, state->windir));
    textdata_pair(td, STR_SYSINF_TEMP, state_gettext(state, state->temp));

    textdata_heading(td, lang_text(STR_SYSINF_MOTHERBOARD));
    textdata_pair(td, STR_SYSINF_PRODUCT, state_gettext(state, state->product));
    textdata_pair(td, STR_SYSINF_MODEL, state_gettext(state, state->model));
    textdata_pair(td, STR_SYSINF_MANUF, state_gettext(state, state->manuf));
    textdata_pair(td, STR_SYSINF_TYPE, lang_text(state->is_laptop ? STR_SYSINF_LAPTOP : STR_SYSINF_DESKTOP));
}

static void sysinfo_duration(textdata_t *td, langkey_t label, uint32_t seconds)
{
    if (seconds != UINT32_MAX)
        textdata_pair(td, label,
                      text_format(L"%d %s", seconds / SECONDS_PER_MINUTE, lang_text(STR_SYSINF_MINS)));
}

static void sysinfo_battery(textdata_t *td, battery_t battery)
{
    textdata_heading(td, lang_text(STR_SYSINF_BATTERY));
    const langkey_t mains = battery.acline == AC_LINE_OFFLINE  ? STR_SYSINF_OFFLINE
                            : battery.acline == AC_LINE_ONLINE ? STR_SYSINF_ONLINE
                                                               : STR_SYSINF_UNKNOWN;
    textdata_pair(td, STR_SYSINF_AC_STATUS, lang_text(mains));

    std::wstring states;
    for (const batteryflag_t &flag : battery_flags) {
        if ((battery.flags & flag.bits) == flag.bits)
            states += lang_text(flag.text);
    }
    textdata_pair(td, STR_SYSINF_FLAGS, states);

    if (battery.percent != UINT8_MAX)
        textdata_pair(td, STR_SYSINF_CHARGED, text_format(L"%d", battery.percent));
    sysinfo_duration(td, STR_SYSINF_LIFETIME, battery.lifetime);
    sysinfo_duration(td, STR_SYSINF_FULLLIFETIME, battery.fulllifetime);
}

static std::wstring monitor_tostr(monitorsize_t size)
{
    const wchar_t *cm = lang_text(STR_SYSINF_CM);
    return text_format(L"%d%s x %d%s (%.1f %s) %.3f %s", size.height, cm, size.width, cm,
                       display_diagonal(size), lang_text(STR_SYSINF_INCH), display_ratio(size),
                       lang_text(display_iswide(size) ? STR_SYSINF_WIDE : STR_EMPTY));
}

SIZE popup_sysinfo(const state_t *state, HDC hdc)
{
    textdata_t td = textdata_begin(hdc);
    sysinfo_machine(&td, state);
    sysinfo_battery(&td, state_getbattery(state));
    textdata_heading(&td, lang_text(STR_SYSINF_MONITORS));

    // The lines from here on take the width of both columns.
    td.maxsz += TEXTDATA_VALUE_OFSX;
    for (const monitorsize_t size : state_getmonitors(state))
        textdata_line(&td, monitor_tostr(size));
    td.y += td.wy;
    textdata_heading(&td, lang_text(STR_SYSINF_MISC), POPUP_CMP_BETTER_COLOR);

    return {td.maxsz + TEXTDATA_INDENT + 2 * theme_pixels(POPUP_OFSX), td.y + theme_pixels(POPUP_OFSY)};
}

SIZE popup_about(HDC hdc)
{
    textdata_t td = textdata_begin(hdc);
    textdata_heading(&td, text_format(L"%s %s", PRODUCT_NAME, lang_text(STR_ABOUT_VER)));

    const int wx = theme_pixels(POPUP_WX);
    RECT license = {td.x, td.y, wx - 2 * td.x, ABOUT_LICENSE_BOTTOM};
    DrawTextW(hdc, lang_text(STR_ABOUT_LICENSE), -1, &license, DT_WORDBREAK);

    td.y += ABOUT_LINES_BEFORE_CREDITS * td.wy;
    textdata_heading(&td, lang_copy(STR_ABOUT_DEV_TITLE) + lang_text(STR_ABOUT_DEV_LIST));
    textdata_heading(&td, lang_copy(STR_ABOUT_TESTERS_TITLE) + lang_text(STR_ABOUT_TESTERS_LIST));
    return {wx, td.y + ABOUT_LINES_AFTER_CREDITS * td.wy + theme_pixels(POPUP_OFSY)};
}
