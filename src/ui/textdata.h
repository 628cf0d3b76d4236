// The cursor through which a popup writes its lines, and which measures them on the way.
// Every text is cut at TEXT_MAX characters.
#pragma once

#include "vault/langkeys.h"
#include "vault/themekeys.h"

#include <windows.h>

#include <string_view>

/// Of a line from its heading.
constexpr int TEXTDATA_INDENT = 10;

/// Of a value from its label, however wide that is.
constexpr int TEXTDATA_VALUE_OFSX = 95;

struct textdata_t {
    HDC hdc;
    int x; ///< Of the headings.
    int y; ///< Of the next line.
    int wy;
    int maxsz; ///< The width of the widest text so far.
};

/// At the top left margin of the popup.
[[nodiscard]] textdata_t textdata_begin(HDC hdc);

[[nodiscard]] int textdata_measure(const textdata_t *td, std::wstring_view text);

/// Draws at `x` in the current line, and stays in it.
void textdata_draw(const textdata_t *td, int x, std::wstring_view text, themekey_t color);

// Each of these writes one line. All but the heading are indented.
void textdata_heading(textdata_t *td, std::wstring_view text, themekey_t color = POPUP_TEXT_COLOR);
void textdata_line(textdata_t *td, std::wstring_view text, themekey_t color = POPUP_TEXT_COLOR);
void textdata_pair(textdata_t *td, langkey_t label, std::wstring_view value);
