// Options: one syntax for the command line, "settings.cfg" and option files. They land in
// foundation/options.h.
#pragma once

#include <string>

/// Applies the option file that the command line names, or else the settings file, and then the command line.
void settings_load(const std::wstring &commandline);

/// Applies the options of one text, up to a special mode that ends the run. `first` is 1 for a command line,
/// which begins with the program's name, and 0 for any other text.
void settings_parse(const std::wstring &text, int first);

/// Writes what the interface can change, and the folders, to "settings.cfg" in the current folder.
void settings_save();

/// Logs the settings, under LOG_VERBOSE_ARGS.
void settings_print();
