// Pressing the button of the system dialogs that would hold up an installation.
#pragma once

#include <windows.h>

/// Starts a thread that watches all windows and presses every button it knows by its fingerprint.
/// The result is for autoclicker_stop. One at a time.
[[nodiscard]] HANDLE autoclicker_start();

/// Ends that thread and waits for it.
void autoclicker_stop(HANDLE thread);

/// Writes the text, class and geometry of every window to the log, which is how fingerprints are found.
void autoclicker_logwindows();
