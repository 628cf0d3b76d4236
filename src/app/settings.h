// Where options come from, and where they are kept between runs.
#pragma once

#include "app/optionparser.h"

#include <string>

/// Applies the option file that the command line names, or else the settings file, and then the command line.
void settings_load(const std::wstring &commandline);

/// Writes what the interface can change, and the folders, to "settings.cfg" in the current folder.
void settings_save();

/// Logs the settings, under LOG_VERBOSE_ARGS.
void settings_print();
