// The console window, which stays out of sight unless the program was started from a prompt.
#pragma once

/// Hides a console that belongs to this process.
void console_init();

/// Shows the console without activating it, or returns it to how it was after console_init.
void console_reveal(bool reveal);

/// Shows and activates the console, so that what a special mode printed is seen.
void console_activate();
