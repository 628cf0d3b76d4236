// Command lines by the Windows rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The argument in double quotes, escaped so that splitting gives it back unchanged.
[[nodiscard]] std::wstring cmdline_quote(std::wstring_view argument);

/// Splits a whole command line; the first word is the program name, which knows no escapes.
[[nodiscard]] std::vector<std::wstring> cmdline_split(const std::wstring &commandline);

/// Splits a text that holds only arguments.
[[nodiscard]] std::vector<std::wstring> cmdline_splitargs(const std::wstring &arguments);
