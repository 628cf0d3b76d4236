// Painting without flicker: a window draws into a back bitmap, and only the paint rectangle reaches the
// screen.
#pragma once

#include <windows.h>

/// The back bitmap keeps the last picture for as long as the window keeps its size.
struct canvas_t {
    int wx; ///< The size of the back bitmap; 0 before the first paint.
    int wy;
    HDC memdc; ///< All drawing goes here. Text is drawn without a background.
    HDC paintdc;
    HBITMAP bitmap;
    HGDIOBJ oldbitmap;
    HRGN clip; ///< The paint rectangle, between `canvas_begin` and `canvas_end`.
    PAINTSTRUCT ps;
    HWND hwnd;
};

extern canvas_t canvas_main;
extern canvas_t canvas_field;
extern canvas_t canvas_popup;

/// For WM_CREATE.
void canvas_init(canvas_t *canvas);

/// The first step of WM_PAINT, with the window's client size. Clips `memdc` to the paint rectangle.
void canvas_begin(canvas_t *canvas, HWND hwnd, int wx, int wy);

/// The last step of WM_PAINT.
void canvas_end(canvas_t *canvas);

/// For WM_DESTROY. Leaves the canvas all zero.
void canvas_free(canvas_t *canvas);
