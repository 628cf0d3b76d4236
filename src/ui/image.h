// The theme's bitmaps, decoded once for each theme into the form that GDI copies fastest. Main thread only.
#pragma once

#include "foundation/buffer.h"
#include "ui/boxes.h"

#include <windows.h>

#include <cstdint>

/// All zero while empty.
struct image_t {
    uint8_t *pixels; ///< The bits of `bitmap`: B, G, R, A, premultiplied, top row first. Null while empty.
    HBITMAP bitmap;
    HDC dc; ///< A memory DC that has `bitmap` selected.
    int width;
    int height;
    bool shared;   ///< The handles belong to a lower box with the same bitmap.
    bool hasalpha; ///< Some pixel is not opaque.
};

/// The slots of `icon_images`. The look under the mouse is `slot + 1`.
enum iconslot_t : int {
    ICON_EXPAND_UP,
    ICON_EXPAND_UP_H,
    ICON_EXPAND_DOWN,
    ICON_EXPAND_DOWN_H,
    ICON_UNCHECKED,
    ICON_UNCHECKED_H,
    ICON_CHECKED,
    ICON_CHECKED_H,
    ICON_COUNT
};

extern image_t box_images[BOX_COUNT];
extern image_t icon_images[ICON_COUNT];

/// Loads every box and icon image anew from the theme in force. One that fails is logged and left empty.
void images_reload();

/// Empties every box and icon image.
void images_free();

/// Replaces the image with a transparent black one, without `hasalpha`. False, and the image is left empty,
/// when GDI refuses or when all images together would take too much memory.
[[nodiscard]] bool image_create(image_t *image, int width, int height);

/// Replaces the image with the decoded WebP data. A failure is logged and leaves the image empty.
void image_load(image_t *image, bytes_t webp);

/// Releases what the image owns and leaves it empty.
void image_free(image_t *image);
