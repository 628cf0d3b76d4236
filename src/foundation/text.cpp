#include "foundation/text.h"

#include "foundation/log.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <optional>

constexpr std::string_view MARK_UTF8 = "\xEF\xBB\xBF";
constexpr std::string_view MARK_UTF16LE = "\xFF\xFE";
constexpr std::string_view MARK_UTF16BE = "\xFE\xFF";

/// The length of the terminated text; nothing when msvcrt found it too long or gave up at a character that
/// it cannot convert. It then neither says how far it came nor terminates the text.
template <typename char_t, typename printer_t>
static std::optional<size_t> format_with(printer_t print, std::span<char_t> out, const char_t *format,
                                         va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = print(out.data(), out.size() - 1, format, copy);
    va_end(copy);
    if (length < 0 || static_cast<size_t>(length) >= out.size())
        return std::nullopt;
    out[length] = char_t{};
    return length;
}

size_t text_vformat(std::span<wchar_t> out, const wchar_t *format, va_list args)
{
    if (const std::optional<size_t> length = format_with(_vsnwprintf, out, format, args))
        return *length;
    // Formatting once more over zeros shows where the text ends.
    std::ranges::fill(out, L'\0');
    format_with(_vsnwprintf, out, format, args);
    return std::wcslen(out.data());
}

/// The wide format that takes the same arguments.
static std::wstring format_widen(std::string_view format)
{
    constexpr std::wstring_view NARROW_TYPES = L"sScC";
    constexpr std::wstring_view WIDE_TYPES = L"SsCc";
    std::wstring wide = text_widen(format);
    for (size_t at = wide.find(L'%'); at < wide.size(); at = wide.find(L'%', at + 1)) {
        at = std::min(wide.find_first_not_of(L"-+ #.*0123456789", at + 1), wide.size());
        if (const size_t type = NARROW_TYPES.find(wide[at]); type != std::wstring_view::npos)
            wide[at] = WIDE_TYPES[type];
    }
    return wide;
}

size_t text_vformat(std::span<char> out, const char *format, va_list args)
{
    if (const std::optional<size_t> length = format_with(_vsnprintf, out, format, args))
        return *length;
    // One foreign letter in a name must not cost the rest of the line, and wide text can hold them all.
    std::wstring wide(out.size(), L'\0');
    wide.resize(text_vformat(wide, format_widen(format).c_str(), args));
    const size_t length = text_narrow(wide).copy(out.data(), out.size() - 1);
    out[length] = '\0';
    return length;
}

std::string text_format(const char *format, ...)
{
    char text[TEXT_MAX + 1];
    va_list args;
    va_start(args, format);
    const size_t length = text_vformat(text, format, args);
    va_end(args);
    return {text, length};
}

std::wstring text_format(const wchar_t *format, ...)
{
    wchar_t text[TEXT_MAX + 1];
    va_list args;
    va_start(args, format);
    const size_t length = text_vformat(text, format, args);
    va_end(args);
    return {text, length};
}

static std::string narrow_to(UINT codepage, std::wstring_view text)
{
    constexpr size_t MOST_BYTES_PER_UNIT = 3;
    // UTF-8, which can be the ANSI code page too, needs no look-alikes and refuses the flag against them.
    const bool utf8 = (codepage == CP_ACP ? GetACP() : codepage) == CP_UTF8;
    std::string narrow(text.size() * MOST_BYTES_PER_UNIT, '\0');
    if (!text.empty()) {
        narrow.resize(WideCharToMultiByte(codepage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text.data(),
                                          static_cast<int>(text.size()), narrow.data(),
                                          static_cast<int>(narrow.size()), nullptr, nullptr));
    }
    return narrow;
}

static std::wstring widen_from(UINT codepage, std::string_view text)
{
    std::wstring wide(text.size(), L'\0');
    if (!text.empty()) {
        const int length = static_cast<int>(text.size());
        wide.resize(MultiByteToWideChar(codepage, 0, text.data(), length, wide.data(), length));
    }
    return wide;
}

std::string text_narrow(std::wstring_view text)
{
    return narrow_to(CP_ACP, text);
}

std::wstring text_widen(std::string_view text)
{
    return widen_from(CP_ACP, text);
}

static std::wstring decode_utf16(bytes_t bytes, bool bigendian)
{
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t first = bytes[2 * i];
        const uint8_t second = bytes[2 * i + 1];
        text[i] = static_cast<wchar_t>(bigendian ? first << 8 | second : second << 8 | first);
    }
    return text;
}

std::wstring text_decode(bytes_t bytes)
{
    const std::string_view raw = bytes_totext(bytes);
    if (raw.starts_with(MARK_UTF8))
        return widen_from(CP_UTF8, raw.substr(MARK_UTF8.size()));
    if (raw.starts_with(MARK_UTF16LE) || raw.starts_with(MARK_UTF16BE))
        return decode_utf16(bytes.subspan(MARK_UTF16LE.size()), raw.starts_with(MARK_UTF16BE));
    return text_widen(raw);
}

std::string text_encode(std::wstring_view text)
{
    std::string ansi = text_narrow(text);
    if (text_decode(bytes_fromtext(ansi)) == text)
        return ansi;
    return std::string(MARK_UTF8) + narrow_to(CP_UTF8, text);
}

static wchar_t char_upper(wchar_t c)
{
    if (c < 0x80)
        return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    CharUpperBuffW(&c, 1);
    return c;
}

std::wstring text_upper(std::wstring_view text)
{
    std::wstring upper(text);
    std::ranges::transform(upper, upper.begin(), char_upper);
    return upper;
}

bool text_equal_nocase(std::wstring_view a, std::wstring_view b)
{
    return std::ranges::equal(a, b, {}, char_upper, char_upper);
}

bool text_contains_nocase(std::wstring_view text, std::wstring_view part)
{
    return part.empty() || !std::ranges::search(text, part, {}, char_upper, char_upper).empty();
}

bool text_startswith_nocase(std::wstring_view text, std::wstring_view start)
{
    return text_equal_nocase(text.substr(0, start.size()), start);
}

bool text_endswith_nocase(std::wstring_view text, std::wstring_view end)
{
    return text.size() >= end.size() && text_equal_nocase(text.substr(text.size() - end.size()), end);
}

size_t unicode2ansi(bytes_t in, std::span<char> out)
{
    if (!out.data() || !in.data()) {
        log_err(out.data() ? "Error in:\n" : "Error out:\n");
        return 0;
    }
    if (in.size() > STORAGE_MAX) {
        log_err("Error size:\n");
        return 0;
    }

    if (in.size() >= MARK_UTF16LE.size() && in[0] == 0xFF)
        in = in.subspan(MARK_UTF16LE.size());
    // Some signed drivers carry the mark twice.
    while (bytes_totext(in).starts_with(MARK_UTF16LE))
        in = in.subspan(MARK_UTF16LE.size());

    const int length = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t *>(in.data()),
                                           static_cast<int>(in.size() / sizeof(wchar_t)), out.data(),
                                           static_cast<int>(out.size()), nullptr, nullptr);
    if (length == 0)
        log_err("Error:%d\n", GetLastError());
    return length;
}
