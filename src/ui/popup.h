// The one popup that follows the mouse. It never takes the focus or a click.
#pragma once

#include <windows.h>

enum popupkind_t {
    POPUP_NONE,
    POPUP_TEXT, ///< A hint. The subject is its language key; an empty text shows nothing.
    POPUP_SYSINFO,
    POPUP_DRVCMP,  ///< The subject is a device row, whose candidate is compared with the installed driver.
    POPUP_DRVLIST, ///< The subject is a device row, and all candidates of its device are listed.
    POPUP_ABOUT,
};

constexpr int NO_SUBJECT = -1;

inline HWND hPopup;

void popup_create(HWND owner);

/// Shows, moves or hides the popup, for a cursor at `point` in the client area of `tracked`. That window
/// gets WM_MOUSELEAVE when the cursor leaves it.
void popup_show(int subject, popupkind_t kind, POINT point, HWND tracked);

void popup_hide();

/// For WM_MOUSELEAVE: hides the popup if it is that window's.
void popup_leave(HWND left);

/// For when what it shows has changed.
void popup_redraw();

/// Shifts the table of candidates sideways, but never to the right of its start.
void popup_scroll(int pixels);

LRESULT CALLBACK wndproc_popup(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
