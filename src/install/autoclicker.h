// Pressing the button of the system dialogs that would hold up an installation.
#pragma once

/// Writes the text, class and geometry of every window to the log, which is how fingerprints are found.
void autoclicker_logwindows();
