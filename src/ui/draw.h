// What the interface is painted with, apart from text: rectangles, bitmaps, themed boxes and checkboxes.
// Right and bottom edges are exclusive, as in GDI. Any number is safe to pass, since themes supply them.
#pragma once

#include "ui/boxes.h"
#include "ui/image.h"

#include <windows.h>

// Far beyond any sensible theme. They keep GDI from spending minutes on a shape that has been mistyped.
constexpr int PEN_LIMIT = 64;
constexpr int ROUNDING_LIMIT = 1024;

/// Where a bitmap stands in its rectangle. Centring holds over the right and bottom edges.
enum imageanchor_t : int {
    ANCHOR_TOP_LEFT = 0,
    ANCHOR_RIGHT = 1,
    ANCHOR_BOTTOM = 2,
    ANCHOR_HCENTER = 4,
    ANCHOR_VCENTER = 8,
};

/// How a bitmap fills its rectangle.
enum imagefill_t : int {
    FILL_NONE = 0,
    FILL_HTILE = 1,
    FILL_VTILE = 2,
    FILL_HSTRETCH = 4,
    FILL_VSTRETCH = 8,
    FILL_STRETCH = FILL_HSTRETCH | FILL_VSTRETCH,
    FILL_KEEPASPECT = 16, ///< The axis that is not stretched follows the one that is.
};

/// A `fill` whose top byte is not zero leaves the inside unpainted, a `width` of 0 draws no outline, and a
/// `rounding` of 0 gives square corners.
void drawrect(HDC hdc, int x1, int y1, int x2, int y2, COLORREF fill, COLORREF outline, int width,
              int rounding);

/// Places the image in the rectangle by ANCHOR_ and FILL_ bits. It is cut at the right and bottom edges only.
/// A null or empty image draws nothing.
void image_draw(HDC hdc, const image_t *image, int x1, int y1, int x2, int y2, int anchor, int fill);

/// Draws box `id` as the theme describes it: its rectangle, and its bitmap over that.
void box_draw(HDC hdc, int x1, int y1, int x2, int y2, int id);

/// Draws the theme's checkbox, or the system's when the theme has no bitmap for it.
void drawcheckbox(HDC hdc, int x, int y, int wx, int wy, bool checked, bool hover);
