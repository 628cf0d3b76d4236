// The language and theme selectors, and putting a language or a theme in force while the program runs.
#pragma once

#include <windows.h>

/// Creates both in the main window, and loads the language and the theme that the settings name.
void selectors_create(HWND parent);

/// Deletes the font that came with the theme.
void selectors_free();

/// Moves them into their panel.
void selectors_place();

// The user has picked another entry.
void lang_choose();
void theme_choose();

// For WM_UPDATELANG and WM_UPDATETHEME: these list the folder again and reload what is chosen.
void lang_reload();
void theme_reload();

/// From here on, a change in the "langs" or "themes" folder posts one of those two messages.
void vault_startmonitors();
void vault_stopmonitors();
