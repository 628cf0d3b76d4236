// Formatting, converting and comparing text.
#pragma once

#include "foundation/buffer.h"

#include <cstdarg>
#include <span>
#include <string>
#include <string_view>

/// The most characters in a formatted text, a path or an option value.
constexpr size_t TEXT_MAX = 4095;

// Formats are Microsoft's: "%s" is a string as wide as the format, "%S" one of the other kind, and "%ws"
// a wide one in both. The toolchain's printf family reads them differently and must not be used.

/// Formats into `out`, cutting what does not fit; always terminates. Returns the length.
/// In 8-bit text, what the ANSI code page lacks becomes '?'.
size_t text_vformat(std::span<char> out, const char *format, va_list args);
size_t text_vformat(std::span<wchar_t> out, const wchar_t *format, va_list args);

/// The formatted text, cut at TEXT_MAX characters.
[[nodiscard]] std::string text_format(const char *format, ...);
[[nodiscard]] std::wstring text_format(const wchar_t *format, ...);

/// To the ANSI code page. What it lacks becomes '?', never a look-alike such as '\\' or '"'.
[[nodiscard]] std::string text_narrow(std::wstring_view text);

/// From the ANSI code page.
[[nodiscard]] std::wstring text_widen(std::string_view text);

/// The content of a text file: UTF-8 or UTF-16 when it begins with the byte-order mark, else ANSI.
[[nodiscard]] std::wstring text_decode(bytes_t bytes);

/// Bytes that text_decode reads back unchanged: ANSI where that can hold the text, else marked UTF-8.
[[nodiscard]] std::string text_encode(std::wstring_view text);

[[nodiscard]] std::wstring text_upper(std::wstring_view text);

[[nodiscard]] bool text_equal_nocase(std::wstring_view a, std::wstring_view b);
[[nodiscard]] bool text_contains_nocase(std::wstring_view text, std::wstring_view part);
[[nodiscard]] bool text_startswith_nocase(std::wstring_view text, std::wstring_view start);
[[nodiscard]] bool text_endswith_nocase(std::wstring_view text, std::wstring_view end);

/// Converts little-endian UTF-16 file content, without its byte-order marks, to the ANSI code page.
/// Returns the bytes written; 0, with a log line, on failure. `out` needs the size of `in`.
size_t unicode2ansi(bytes_t in, std::span<char> out);
