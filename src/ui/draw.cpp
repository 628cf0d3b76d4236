#include "ui/draw.h"

#include "foundation/log.h"
#include "vault/vault.h"

#include <algorithm>
#include <cstring>

// Far beyond anything that a screen can show. They keep the arithmetic here from overflowing.
constexpr int COORDINATE_LIMIT = 32767;
constexpr int TILE_LIMIT = 2 * COORDINATE_LIMIT;

// Small tiles are joined into blocks of about this size, when that saves more than a few transfers each.
constexpr int BLOCK_SIZE = 128;
constexpr int BLOCK_MIN_TILES = 8;

// Tiles along one axis: they follow each other from `start`, and the last is cut at `end`.
struct tilerun_t {
    int start;
    int end;
    int tile;
};

static int limited(int value, int limit)
{
    return std::clamp(value, -limit, limit);
}

static RECT limited_rect(int x1, int y1, int x2, int y2)
{
    return {limited(x1, COORDINATE_LIMIT), limited(y1, COORDINATE_LIMIT), limited(x2, COORDINATE_LIMIT),
            limited(y2, COORDINATE_LIMIT)};
}

void drawrect(HDC hdc, int x1, int y1, int x2, int y2, COLORREF fill, COLORREF outline, int width,
              int rounding)
{
    const bool filled = (fill >> 24) == 0;
    const HGDIOBJ oldbrush = SelectObject(hdc, GetStockObject(filled ? DC_BRUSH : NULL_BRUSH));
    if (!oldbrush)
        log_err("ERROR in drawrect(): failed SelectObject(GetStockObject)\n");
    if (SetDCBrushColor(hdc, fill) == CLR_INVALID)
        log_err("ERROR in drawrect(): failed SetDCBrushColor\n");

    const HPEN pen = CreatePen(width ? PS_SOLID : PS_NULL, limited(width, PEN_LIMIT), outline);
    if (!pen)
        log_err("ERROR in drawrect(): failed CreatePen\n");
    const HGDIOBJ oldpen = SelectObject(hdc, pen);
    if (!oldpen)
        log_err("ERROR in drawrect(): failed SelectObject(newpen)\n");

    const RECT rect = limited_rect(x1, y1, x2, y2);
    const int corner = limited(rounding, ROUNDING_LIMIT);
    if (corner)
        RoundRect(hdc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
    else
        Rectangle(hdc, rect.left, rect.top, rect.right, rect.bottom);

    if (!SelectObject(hdc, oldpen))
        log_err("ERROR in drawrect(): failed SelectObject(oldpen)\n");
    if (!SelectObject(hdc, oldbrush))
        log_err("ERROR in drawrect(): failed SelectObject(oldbrush)\n");
    DeleteObject(pen);
}

// Copies the top left `source` pixels of the image.
static void image_copy(HDC hdc, const image_t *image, int x, int y, SIZE size, SIZE source)
{
    constexpr BLENDFUNCTION source_over = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (image->hasalpha)
        AlphaBlend(hdc, x, y, size.cx, size.cy, image->dc, 0, 0, source.cx, source.cy, source_over);
    else if (size.cx == source.cx && size.cy == source.cy)
        BitBlt(hdc, x, y, size.cx, size.cy, image->dc, 0, 0, SRCCOPY);
    else
        StretchBlt(hdc, x, y, size.cx, size.cy, image->dc, 0, 0, source.cx, source.cy, SRCCOPY);
}

// `length` * `numerator` / `denominator`, as the size of a tile.
static int scaled(int length, int numerator, int denominator)
{
    return static_cast<int>(std::clamp<int64_t>(int64_t{length} * numerator / denominator, 0, TILE_LIMIT));
}

static SIZE tile_size(const image_t *image, const RECT &rect, int fill)
{
    SIZE tile = {fill & FILL_HSTRETCH ? rect.right - rect.left : image->width,
                 fill & FILL_VSTRETCH ? rect.bottom - rect.top : image->height};
    if (fill & FILL_KEEPASPECT) {
        if (fill & FILL_HSTRETCH)
            tile.cy = scaled(image->height, tile.cx, image->width);
        if (fill & FILL_VSTRETCH)
            tile.cx = scaled(image->width, tile.cy, image->height);
    }
    return tile;
}

static int tilerun_count(const tilerun_t &run)
{
    return std::max((run.end - run.start + run.tile - 1) / run.tile, 1);
}

static tilerun_t tilerun_place(int low, int high, int tile, bool at_high, bool centred, bool tiled)
{
    const int length = tiled && !centred ? tilerun_count({low, high, tile}) * tile : tile;
    const int start = centred ? low + (high - low - tile) / 2 : at_high ? high - length : low;
    return {start, std::min(start + length, high), tile};
}

// Drops the tiles that lie wholly outside `low` to `high`.
static void tilerun_clip(tilerun_t *run, int low, int high)
{
    if (low > run->start)
        run->start += (low - run->start) / run->tile * run->tile;
    run->end = std::min(run->end, run->start + tilerun_count({run->start, high, run->tile}) * run->tile);
}

static void tiles_draw(HDC hdc, const image_t *image, const tilerun_t &columns, const tilerun_t &rows)
{
    for (int x = columns.start; x < columns.end; x += columns.tile) {
        for (int y = rows.start; y < rows.end; y += rows.tile) {
            const SIZE size = {std::min(columns.tile, columns.end - x), std::min(rows.tile, rows.end - y)};
            // A tile that is cut shows the same share of the image, so that it keeps the scale of the others.
            const SIZE source = {std::max(scaled(image->width, size.cx, columns.tile), 1),
                                 std::max(scaled(image->height, size.cy, rows.tile), 1)};
            image_copy(hdc, image, x, y, size, source);
        }
    }
}

// Fills `block` with the image, drawn once at the size of `tile` and then repeated.
static void block_fill(image_t *block, const image_t *image, SIZE tile, int stretchmode)
{
    block->hasalpha = image->hasalpha;
    SetStretchBltMode(block->dc, stretchmode);
    image_copy(block->dc, image, 0, 0, tile, {image->width, image->height});
    GdiFlush();

    const size_t stride = block->width * sizeof(RGBQUAD);
    const size_t tile_bytes = tile.cx * sizeof(RGBQUAD);
    for (int y = 0; y < block->height; y++) {
        uint8_t *line = block->pixels + y * stride;
        if (y >= tile.cy) {
            memcpy(line, line - tile.cy * stride, stride);
            continue;
        }
        for (size_t offset = tile_bytes; offset < stride; offset += tile_bytes)
            memcpy(line + offset, line, tile_bytes);
    }
}

// A bitmap of one pixel, tiled over a window, would otherwise take half a million transfers.
static void tiles_drawjoined(HDC hdc, const image_t *image, const tilerun_t &columns, const tilerun_t &rows)
{
    const int across = std::clamp(BLOCK_SIZE / columns.tile, 1, tilerun_count(columns));
    const int down = std::clamp(BLOCK_SIZE / rows.tile, 1, tilerun_count(rows));
    if (across * down < BLOCK_MIN_TILES) {
        tiles_draw(hdc, image, columns, rows);
        return;
    }

    image_t block = {};
    if (!image_create(&block, across * columns.tile, down * rows.tile))
        return;
    block_fill(&block, image, {columns.tile, rows.tile}, GetStretchBltMode(hdc));
    tiles_draw(hdc, &block, {columns.start, columns.end, block.width}, {rows.start, rows.end, block.height});
    image_free(&block);
}

void image_draw(HDC hdc, const image_t *image, int x1, int y1, int x2, int y2, int anchor, int fill)
{
    if (!image || !image->pixels)
        return;

    const RECT rect = limited_rect(x1, y1, x2, y2);
    const SIZE tile = tile_size(image, rect, fill);
    RECT visible;
    if (tile.cx <= 0 || tile.cy <= 0 || GetClipBox(hdc, &visible) <= NULLREGION)
        return;

    tilerun_t columns = tilerun_place(rect.left, rect.right, tile.cx, anchor & ANCHOR_RIGHT,
                                      anchor & ANCHOR_HCENTER, fill & FILL_HTILE);
    tilerun_t rows = tilerun_place(rect.top, rect.bottom, tile.cy, anchor & ANCHOR_BOTTOM,
                                   anchor & ANCHOR_VCENTER, fill & FILL_VTILE);
    tilerun_clip(&columns, visible.left, visible.right);
    tilerun_clip(&rows, visible.top, visible.bottom);
    if (columns.start < columns.end && rows.start < rows.end)
        tiles_drawjoined(hdc, image, columns, rows);
}

void box_draw(HDC hdc, int x1, int y1, int x2, int y2, int id)
{
    if (id < 0 || id >= BOX_COUNT) {
        log_err("ERROR in box_draw(): invalid id=%d\n", id);
        return;
    }

    const auto value = [first = box_firstkey(id)](boxkey_t key) { return theme_number(first + key); };
    drawrect(hdc, x1, y1, x2, y2, value(BOXKEY_INSIDE_COLOR), value(BOXKEY_OUTLINE_COLOR),
             value(BOXKEY_OUTLINE_WIDTH), value(BOXKEY_OUTLINE_ROUND));
    image_draw(hdc, &box_images[id], x1, y1, x2, y2, value(BOXKEY_BITMAP_ANCHOR), value(BOXKEY_BITMAP_FILL));
}

void drawcheckbox(HDC hdc, int x, int y, int wx, int wy, bool checked, bool hover)
{
    if (wx <= 0 || wy <= 0)
        return;

    const int left = limited(x, COORDINATE_LIMIT);
    const int top = limited(y, COORDINATE_LIMIT);
    RECT rect = {left, top, left + std::min(wx, COORDINATE_LIMIT), top + std::min(wy, COORDINATE_LIMIT)};

    const image_t *image = &icon_images[(checked ? ICON_CHECKED : ICON_UNCHECKED) + hover];
    if (image->pixels)
        image_draw(hdc, image, rect.left, rect.top, rect.right, rect.bottom, ANCHOR_TOP_LEFT, FILL_STRETCH);
    else
        DrawFrameControl(hdc, &rect, DFC_BUTTON, DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0));
}
