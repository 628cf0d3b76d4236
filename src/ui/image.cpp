#include "ui/image.h"

#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/resource.h"
#include "vault/vault.h"

#include <webp/decode.h>

#include <cstdlib>
#include <span>

image_t box_images[BOX_COUNT];
image_t icon_images[ICON_COUNT];

// In the order of iconslot_t.
constexpr themekey_t icon_keys[ICON_COUNT] = {
    ITEM_EXPAND_UP,          ITEM_EXPAND_UP_H,          ITEM_EXPAND_DOWN,      ITEM_EXPAND_DOWN_H,
    BUTTON_BITMAP_UNCHECKED, BUTTON_BITMAP_UNCHECKED_H, BUTTON_BITMAP_CHECKED, BUTTON_BITMAP_CHECKED_H,
};

constexpr std::wstring_view RESOURCE_MARK = L"RES_";

// A WebP file of a hundred bytes can describe a gigabyte of pixels, and the indexer needs the address space.
constexpr int64_t PIXEL_BUDGET = 32 << 20;
static int64_t pixels_in_use;

static int64_t image_area(const image_t *image)
{
    return int64_t{image->width} * image->height;
}

// AlphaBlend expects the colours multiplied by their alpha.
static void image_premultiply(image_t *image)
{
    const std::span pixels(reinterpret_cast<RGBQUAD *>(image->pixels),
                           static_cast<size_t>(image_area(image)));
    for (RGBQUAD &pixel : pixels) {
        if (pixel.rgbReserved == UINT8_MAX)
            continue;
        image->hasalpha = true;
        for (BYTE *channel : {&pixel.rgbBlue, &pixel.rgbGreen, &pixel.rgbRed})
            *channel = static_cast<BYTE>(*channel * pixel.rgbReserved / UINT8_MAX);
    }
}

bool image_create(image_t *image, int width, int height)
{
    image_free(image);
    if (width <= 0 || height <= 0 || int64_t{width} * height > PIXEL_BUDGET - pixels_in_use)
        return false;

    image->width = width;
    image->height = height;
    pixels_in_use += image_area(image);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void *bits = nullptr;
    image->dc = CreateCompatibleDC(nullptr);
    image->bitmap = CreateDIBSection(image->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!image->dc || !image->bitmap || !SelectObject(image->dc, image->bitmap)) {
        image_free(image);
        return false;
    }
    image->pixels = static_cast<uint8_t *>(bits);
    return true;
}

void image_load(image_t *image, bytes_t webp)
{
    image_free(image);

    int width = 0;
    int height = 0;
    if (!WebPGetInfo(webp.data(), webp.size(), &width, &height)) {
        log_err("ERROR in image_load(): failed WebPGetInfo\n");
        return;
    }
    if (!image_create(image, width, height)) {
        log_err("ERROR in image_load(): no room for %dx%d pixels\n", width, height);
        return;
    }

    const size_t stride = width * sizeof(RGBQUAD);
    if (!WebPDecodeBGRAInto(webp.data(), webp.size(), image->pixels, stride * height,
                            static_cast<int>(stride))) {
        log_err("ERROR in image_load(): failed WebPDecodeBGRA\n");
        image_free(image);
        return;
    }
    image_premultiply(image);
}

void image_free(image_t *image)
{
    if (!image->shared) {
        // The DC goes first: a bitmap cannot be deleted while it is selected.
        if (image->dc)
            DeleteDC(image->dc);
        if (image->bitmap)
            DeleteObject(image->bitmap);
        pixels_in_use -= image_area(image);
    }
    *image = {};
}

static void image_loadFile(image_t *image, const wchar_t *name)
{
    const std::wstring path = path_join(path_join(data_dir, L"themes"), name);
    buffer_t content;
    const bool read = file_read(path, &content);
    if (read && content.size)
        image_load(image, buffer_bytes(&content));
    else if (read || file_exists(path))
        log_err("ERROR in image_loadFile(): cannnot read from file '%ws'\n", path.c_str());
    else
        log_err("ERROR in image_loadFile(): file '%ws' not found\n", path.c_str());
}

static void image_loadRes(image_t *image, int id)
{
    const bytes_t webp = get_resource(id);
    if (webp.empty())
        log_err("ERROR in image_loadRes(): failed get_resource\n");
    else
        image_load(image, webp);
}

static void image_loadTheme(image_t *image, int key)
{
    const wchar_t *name = theme_text(key);
    if (std::wstring_view(name).find(RESOURCE_MARK) != std::wstring_view::npos)
        image_loadRes(image, _wtoi(name + RESOURCE_MARK.size()));
    else if (*name)
        image_loadFile(image, name);
}

static int box_bitmapkey(int id)
{
    return box_firstkey(id) + BOXKEY_BITMAP_FILENAME;
}

// The boxes below `id` must have been loaded.
static void image_loadBox(image_t *image, int id)
{
    const std::wstring_view name = theme_text(box_bitmapkey(id));
    if (name.empty())
        return;

    for (int lower = 0; lower < id; lower++) {
        if (name == theme_text(box_bitmapkey(lower))) {
            *image = box_images[lower];
            image->shared = true;
            return;
        }
    }
    image_loadTheme(image, box_bitmapkey(id));
}

void images_reload()
{
    images_free();
    for (int id = 0; id < BOX_COUNT; id++)
        image_loadBox(&box_images[id], id);
    for (int slot = 0; slot < ICON_COUNT; slot++)
        image_loadTheme(&icon_images[slot], icon_keys[slot]);
}

void images_free()
{
    for (image_t &image : box_images)
        image_free(&image);
    for (image_t &image : icon_images)
        image_free(&image);
}
