/*
 * Quotes single arguments and splits command lines through CommandLineToArgvW, so that both
 * directions follow the same escapes.
 */
#include "foundation/cmdline.h"

#include "foundation/guard.h"

#include <windows.h>

#include <shellapi.h>

std::wstring cmdline_quote(std::wstring_view argument)
{
    // Backslashes are special only in front of a quote, the closing one included; there they are doubled.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        // In a\"b the backslash has already been copied once, so two more make three before the
        // quote.
        if (c == L'"')
            quoted.append(backslashes + 1, L'\\');
        backslashes = c == L'\\' ? backslashes + 1 : 0;
        quoted += c;
    }
    return quoted.append(backslashes, L'\\').append(1, L'"');
}

std::vector<std::wstring> cmdline_split(const std::wstring &commandline)
{
    int count = 0;
    wchar_t **words = CommandLineToArgvW(commandline.c_str(), &count);
    if (!words)
        return {};
    const scopeguard_t free_words([&] { LocalFree(words); });
    return {words, words + count};
}

std::vector<std::wstring> cmdline_splitargs(const std::wstring &arguments)
{
    // An invented first word takes the program's place, where escapes do not count; with empty
    // arguments it is the sole word and none remain.
    std::vector<std::wstring> words = cmdline_split(L"program " + arguments);
    if (!words.empty())
        words.erase(words.begin());
    return words;
}
