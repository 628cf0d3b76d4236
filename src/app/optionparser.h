// The one syntax of the command line, "settings.cfg" and option files. Options land in foundation/options.h.
#pragma once

#include <string>
#include <string_view>

constexpr std::wstring_view OPTION_CFG = L"-cfg:";
constexpr std::wstring_view OPTION_HELP = L"-?";

/// Applies the options of one text, up to a special mode that ends the run. `first` is 1 for a command line,
/// which begins with the program's name, and 0 for any other text.
void settings_parse(const std::wstring &text, size_t first);

/// The argument with "-" for a leading "/".
[[nodiscard]] std::wstring option_normalize(std::wstring argument);
