/*
 * Fills the two combo boxes, reads the user's choice from them and puts it in force. A choice and
 * a reload share one path: find the position, load the entry, then refresh the windows. A reload
 * first lists the entries again and looks up the name in `curlang` or `curtheme`, because
 * positions shift when files come and go. The folder monitors only post a message, and the main
 * window answers it with the reload.
 */
#include "ui/selectors.h"

#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/monitor.h"
#include "foundation/options.h"
#include "manager/manager.h"
#include "manager/viewport.h"
#include "ui/commands.h"
#include "ui/image.h"
#include "ui/mainwnd.h"
#include "ui/panels.h"
#include "ui/popup.h"
#include "ui/window.h"
#include "vault/vault.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

// For a combo box, the window height includes the list that drops down.
constexpr int DROPDOWN_HEIGHT = 190;
constexpr int SELECTOR_SHIFT = 2;

/// GDI draws each glyph at full size before it clips, so a mistyped size would take minutes.
constexpr int FONT_SIZE_LIMIT = 256;

// Lets theme_reload hand a failed search straight to theme_load, which then loads the built-in
// theme.
static_assert(CB_ERR == VAULT_BUILTIN);

static HWND hLang;
static HWND hTheme;
static monitor_t *lang_monitor;
static monitor_t *theme_monitor;

static void font_delete(const char *caller)
{
    if (hFont && !DeleteObject(hFont))
        log_err("ERROR in %s(): failed DeleteObject\n", caller);
    // Cleared even after a failure, so the old handle is not used or deleted again.
    hFont = nullptr;
}

static void manager_setfont()
{
    font_delete("manager_setfont");

    // The negative height passed below asks for the height of the characters without internal
    // leading. A theme size of 5000 is limited to 256 and requested as -256.
    const int size = std::clamp(theme_pixels(FONT_SIZE), -FONT_SIZE_LIMIT, FONT_SIZE_LIMIT);
    // Leaves room for the terminator within LF_FACESIZE.
    const std::wstring face = std::wstring(theme_text(FONT_NAME)).substr(0, LF_FACESIZE - 1);
    hFont = CreateFontW(-size, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, face.c_str());
    if (!hFont)
        log_err("ERROR in manager_setfont(): failed CreateFont\n");

    SetWindowFont(hTheme, hFont, FALSE);
    SetWindowFont(hLang, hFont, FALSE);
}

// The manager must already have its matcher and state, since lang_reload reads the locale from
// them. The language box comes first because theme_reload also sets the font of both boxes.
void selectors_create(HWND parent)
{
    constexpr DWORD STYLE = CBS_HASSTRINGS | CBS_DROPDOWNLIST;
    hLang = childwnd_create(L"ComboBox", parent, CMD_LANG, STYLE);
    lang_reload();
    hTheme = childwnd_create(L"ComboBox", parent, CMD_THEME, STYLE);
    theme_reload();
}

void selectors_free()
{
    font_delete("manager_free");
}

void selectors_place()
{
    const RECT panel = panel_getrect(PANELID_SETTINGS);
    const int margin = theme_pixels(PNLITEM_OFSX);
    const int step = theme_pixels(PNLITEM_WY);
    const int x = panel.left + margin + theme_pixels(PANEL_LIST_OFSX);
    const int wx = panel.right - margin - x;

    // Each stands beside its label, or in the empty row under it.
    const bool compact = panels_arecompact();
    // With a step of 20, the compact layout puts the boxes at 2 and 22, beside their labels; the
    // full one puts them at 18 and 58, a row lower each, with a free row between.
    const int lang_y = compact ? SELECTOR_SHIFT : step - SELECTOR_SHIFT;
    const int theme_y = lang_y + (compact ? step : 2 * step);
    MoveWindow(hLang, x, panel.top + lang_y, wx, DROPDOWN_HEIGHT, FALSE);
    MoveWindow(hTheme, x, panel.top + theme_y, wx, DROPDOWN_HEIGHT, FALSE);

    // The main window's paint leaves its children out.
    InvalidateRect(hLang, nullptr, TRUE);
    InvalidateRect(hTheme, nullptr, TRUE);
}

/// Returns the position of the entry named `chosen`, or CB_ERR.
static int selector_fill(HWND selector, const std::vector<std::wstring> &labels, const std::wstring &chosen)
{
    ComboBox_ResetContent(selector);
    for (const std::wstring &label : labels)
        ComboBox_AddString(selector, label.c_str());
    // The search starts at the top and ignores case.
    return ComboBox_FindStringExact(selector, -1, chosen.c_str());
}

/// Returns the position of the selected entry and stores its name; CB_ERR when there is none.
static int selector_read(HWND selector, std::wstring *chosen)
{
    const int position = ComboBox_GetCurSel(selector);
    const int length = ComboBox_GetLBTextLen(selector, position);
    // On failure `chosen` stays untouched, so the setting keeps its name.
    if (position == CB_ERR || length == CB_ERR)
        return CB_ERR;

    // ComboBox_GetLBText also writes a terminator, which lands on the string's own.
    chosen->resize(length);
    ComboBox_GetLBText(selector, position, chosen->data());
    return position;
}

static void lang_refresh()
{
    // During start-up the language is loaded before both windows exist, and there is nothing to
    // redraw yet.
    if (!hMain || !hField)
        return;
    redrawmainwnd();
    redrawfield();
    popup_redraw();
    cursor_nudge();
}

static void theme_refresh()
{
    RECT frame;
    if (!hMain || !GetWindowRect(hMain, &frame)) {
        log_err("ERROR in theme_refresh(): hMain is 0\n");
        return;
    }
    const SIZE size = mainwnd_themeframe();
    MoveWindow(hMain, frame.left, frame.top, size.cx, size.cy, TRUE);

    // Windows reports no size that stays the same, but everything inside has to be laid out again.
    RECT client = {};
    GetClientRect(hMain, &client);
    SendMessageW(hMain, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

static void theme_load(int position)
{
    // The theme goes first, so that the images are reloaded with it in force.
    theme_set(position);
    images_reload();
}

void lang_choose()
{
    const int position = selector_read(hLang, &curlang);
    if (position == CB_ERR)
        return;
    lang_set(position);
    lang_refresh();
}

void theme_choose()
{
    const int position = selector_read(hTheme, &curtheme);
    if (position == CB_ERR)
        return;
    theme_load(position);
    theme_refresh();
}

static uint32_t shown_locale()
{
    const lockguard_t guard(&sync);
    return manager_cur->matcher->state->locale;
}

void lang_reload()
{
    // `curlang` keeps its name even if the entry is missing, so a later reload finds the language
    // again once its file is back. With 5 entries and no match, position 4 is taken.
    int position = selector_fill(hLang, lang_enum(shown_locale()), curlang);
    // The last entry is the automatic choice.
    if (position == CB_ERR)
        position = ComboBox_GetCount(hLang) - 1;

    lang_set(position);
    ComboBox_SetCurSel(hLang, position);
    lang_refresh();
}

void theme_reload()
{
    const int position = selector_fill(hTheme, theme_enum(), curtheme);
    // Must precede manager_setfont, which takes the font's name and size from the loaded theme.
    theme_load(position);
    manager_setfont();
    // After a failed search the box shows the entry that belongs to the theme actually loaded.
    ComboBox_SetCurSel(hTheme, position == CB_ERR ? theme_findpath(theme_text(THEME_NAME)) : position);
    theme_refresh();
}

static void vault_changed(const wchar_t *name, UINT reload)
{
    log_con("Change %ws\n", name);
    // Posting leaves the reload to the thread that owns hMain. The window has to exist by then, as
    // a null handle would send the message to the caller's own queue.
    PostMessageW(hMain, reload, 0, 0);
}

static void lang_callback(const wchar_t *name, int /*action*/, int /*user*/)
{
    vault_changed(name, WM_UPDATELANG);
}

static void theme_callback(const wchar_t *name, int /*action*/, int /*user*/)
{
    vault_changed(name, WM_UPDATETHEME);
}

void vault_startmonitors()
{
    lang_monitor =
        monitor_start(path_join(data_dir, L"langs"), MONITOR_NAMES_AND_WRITES, true, lang_callback);
    theme_monitor =
        monitor_start(path_join(data_dir, L"themes"), MONITOR_NAMES_AND_WRITES, true, theme_callback);
}

void vault_stopmonitors()
{
    monitor_stop(std::exchange(lang_monitor, nullptr));
    monitor_stop(std::exchange(theme_monitor, nullptr));
}
