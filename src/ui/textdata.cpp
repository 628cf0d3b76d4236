#include "ui/textdata.h"

#include "foundation/text.h"
#include "manager/viewport.h"
#include "ui/window.h"
#include "vault/vault.h"

#include <algorithm>
#include <numeric>
#include <vector>

/// Nothing further down can be seen, and a snapshot's endless list of IDs must not overflow the position.
constexpr int TEXTDATA_Y_LIMIT = 32767;

textdata_t textdata_begin(HDC hdc)
{
    return {hdc, theme_pixels(POPUP_OFSX), theme_pixels(POPUP_OFSY), theme_pixels(POPUP_WY), 0};
}

int textdata_measure(const textdata_t *td, std::wstring_view text)
{
    SIZE extent = {};
    GetTextExtentPoint32W(td->hdc, text.data(), static_cast<int>(std::min(text.size(), TEXT_MAX)), &extent);
    return extent.cx;
}

// Some renderers, Wine's among them, set a text wider than they measure it, and a column would then run into
// the next. Drawn with the advances that measuring gives, a text ends where it was measured to end.
void textdata_draw(const textdata_t *td, int x, std::wstring_view text, themekey_t color)
{
    const std::wstring_view shown = text.substr(0, TEXT_MAX);
    const int length = static_cast<int>(shown.size());
    std::vector<int> advances(shown.size());
    SIZE extent = {};
    if (shown.empty() ||
        !GetTextExtentExPointW(td->hdc, shown.data(), length, 0, nullptr, advances.data(), &extent)) {
        drawtext(td->hdc, x, td->y, theme_number(color), shown);
        return;
    }
    std::adjacent_difference(advances.begin(), advances.end(), advances.begin());
    SetTextColor(td->hdc, theme_number(color));
    ExtTextOutW(td->hdc, x, td->y, 0, nullptr, shown.data(), length, advances.data());
}

static void textdata_put(textdata_t *td, int indent, std::wstring_view text, themekey_t color)
{
    td->maxsz = std::max(td->maxsz, textdata_measure(td, text));
    textdata_draw(td, td->x + indent, text, color);
}

static void textdata_putline(textdata_t *td, int indent, std::wstring_view text, themekey_t color)
{
    textdata_put(td, indent, text, color);
    td->y = std::clamp(td->y + td->wy, -TEXTDATA_Y_LIMIT, TEXTDATA_Y_LIMIT);
}

void textdata_heading(textdata_t *td, std::wstring_view text, themekey_t color)
{
    textdata_putline(td, 0, text, color);
}

void textdata_line(textdata_t *td, std::wstring_view text, themekey_t color)
{
    textdata_putline(td, TEXTDATA_INDENT, text, color);
}

void textdata_pair(textdata_t *td, langkey_t label, std::wstring_view value)
{
    textdata_put(td, TEXTDATA_INDENT, lang_text(label), POPUP_TEXT_COLOR);
    textdata_putline(td, TEXTDATA_INDENT + TEXTDATA_VALUE_OFSX, value, POPUP_TEXT_COLOR);
}
