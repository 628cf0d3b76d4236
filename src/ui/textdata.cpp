#include "ui/textdata.h"

#include "foundation/text.h"
#include "manager/viewport.h"
#include "ui/window.h"
#include "vault/vault.h"

#include <algorithm>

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

void textdata_draw(const textdata_t *td, int x, std::wstring_view text, themekey_t color)
{
    drawtext(td->hdc, x, td->y, theme_number(color), text.substr(0, TEXT_MAX));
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
