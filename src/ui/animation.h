// The main window's timer, which moves the rows and makes a result blink. It is off while neither is needed.
#pragma once

#include <windows.h>

/// For WM_STARTANIMATION.
void animation_start(HWND hwnd);

/// For WM_TIMER.
void animation_step(HWND hwnd);

/// For WM_DESTROY.
void animation_stop(HWND hwnd);
