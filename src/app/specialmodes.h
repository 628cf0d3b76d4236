// The options that make a run do one small job. A job that ends the run sets `exitcode` and RUNMODE_EXIT.
#pragma once

#include <string>

/// "-7z": runs the archiver with the text that follows the option.
void specialmode_archiver(const std::wstring &command);

/// "-install": installs one driver.
void specialmode_install(const std::wstring &hwid, const std::wstring &infpath);

// `rest` is what follows the name of the option, "-save-installed-id" or "-HWIDInstalled:".
void installedid_parse_save(const std::wstring &rest);
void installedid_parse_check(const std::wstring &argument, const std::wstring &rest);

/// Serves the first of the help, save and check requests in `installedid`. For after the log has started.
void installedid_run();
