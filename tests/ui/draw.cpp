// Images, drawing primitives and the canvas, checked pixel by pixel.

#include "ui/draw.h"

#include "foundation/guard.h"
#include "foundation/resource.h"
#include "support/workspace.h"
#include "ui/canvas.h"
#include "vault/vault.h"

#include <doctest/doctest.h>

#include <climits>
#include <cstring>
#include <vector>

// In a picture each pixel is a letter, whose code is all three of its channels, and rows are divided by
// blanks.
constexpr char BACKGROUND = '.';

// All three channels are equal, so a COLORREF and a 32-bit bitmap pixel, which order red and blue
// differently, hold the same number. That lets `picture_set` write the result straight into a
// pixel.
static COLORREF color_of(char letter)
{
    return RGB(letter, letter, letter);
}

struct picture_t {
    picture_t(int width, int height)
    {
        REQUIRE(image_create(&image, width, height));
        memset(image.pixels, BACKGROUND, width * height * sizeof(RGBQUAD));
        // COLORONCOLOR drops or repeats pixels when GDI stretches. A mode that averages would mix
        // letters into values that match none.
        SetStretchBltMode(image.dc, COLORONCOLOR);
    }
    picture_t(const picture_t &) = delete;
    ~picture_t() { image_free(&image); }

    image_t image = {};
};

static void picture_set(picture_t *picture, std::string_view letters)
{
    auto *pixel = reinterpret_cast<uint32_t *>(picture->image.pixels);
    for (const char letter : letters) {
        if (letter != ' ')
            *pixel++ = 0xFF000000 | color_of(letter);
    }
}

static std::string picture_letters(const picture_t *picture)
{
    // GDI may queue drawing calls, so they have to be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    const image_t &image = picture->image;
    std::string letters;
    for (int at = 0; at < image.width * image.height; at++) {
        if (at && at % image.width == 0)
            letters += ' ';
        // Reads the first byte, blue, and relies on the channels being equal.
        letters += static_cast<char>(image.pixels[at * sizeof(RGBQUAD)]);
    }
    return letters;
}

struct themefixture_t {
    ~themefixture_t()
    {
        // The destructor's body runs before `workspace` is destroyed, so images and vaults are
        // released while the folder is still there.
        images_free();
        vault_free_all();
    }

    workspace_t workspace;
};

static void write_themefile(const std::wstring &name, std::string_view bytes)
{
    write_file(L"tools\\QVR\\themes\\" + name, bytes);
}

static void use_theme(std::string_view text)
{
    write_themefile(L"only.txt", text);
    // The file must exist before the themes are listed, and the theme must be set before its
    // images are loaded. Index 0 is this theme, as the workspace began empty and holds no other
    // theme text.
    theme_enum();
    theme_set(0);
    images_reload();
}

TEST_CASE("a rectangle may do without its fill or its outline")
{
    const picture_t hollow(5, 3);
    // INT32_MAX as the fill colour leaves the inside as it was, so the two pixels in the middle
    // row stay background.
    drawrect(hollow.image.dc, 0, 0, 4, 3, INT32_MAX, color_of('o'), 1, 0);
    CHECK(picture_letters(&hollow) == "oooo. o..o. oooo.");

    // Without a pen GDI leaves out the last column and row.
    const picture_t plain(5, 3);
    drawrect(plain.image.dc, 0, 0, 4, 3, color_of('x'), color_of('o'), 0, 0);
    CHECK(picture_letters(&plain) == "xxx.. xxx.. .....");
}

TEST_CASE("a bitmap is placed by its anchor and fill, and cut at the right and bottom only")
{
    // The fifth case starts 1001 pixels left of the target, an odd number, so the tile's second
    // column, 'b', comes first. In the sixth, tiles run leftwards from 5 to 3 and on to 1, past
    // the rectangle's left side at 2. In the eighth, the 2 by 2 tile grows to 6 by 6 and is cut to
    // three rows, all of them from 'ab'.
    const struct {
        int anchor;
        int fill;
        RECT rect;
        const char *expected;
    } cases[] = {
        {ANCHOR_TOP_LEFT, FILL_NONE, {1, 1, 6, 4}, "...... .ab... .cd... ......"},
        {ANCHOR_RIGHT | ANCHOR_BOTTOM, FILL_NONE, {0, 0, 5, 3}, "...... ...ab. ...cd. ......"},
        {ANCHOR_RIGHT | ANCHOR_HCENTER | ANCHOR_VCENTER,
         FILL_HTILE,
         {2, 0, 6, 4},
         "...... ...ab. ...cd. ......"},
        {ANCHOR_TOP_LEFT, FILL_HTILE | FILL_VTILE, {0, 0, 5, 3}, "ababa. cdcdc. ababa. ......"},
        {ANCHOR_TOP_LEFT, FILL_HTILE, {-1001, 0, 1000, 3}, "bababa dcdcdc ...... ......"},
        {ANCHOR_RIGHT, FILL_HTILE, {2, 0, 5, 3}, ".abab. .cdcd. ...... ......"},
        {ANCHOR_TOP_LEFT, FILL_STRETCH, {0, 0, 6, 2}, "aaabbb cccddd ...... ......"},
        {ANCHOR_TOP_LEFT, FILL_HSTRETCH | FILL_KEEPASPECT, {0, 0, 6, 3}, "aaabbb aaabbb aaabbb ......"},
        {ANCHOR_TOP_LEFT, FILL_STRETCH | FILL_HTILE, {3, 0, 3, 4}, "...... ...... ...... ......"},
    };
    picture_t tile(2, 2);
    picture_set(&tile, "ab cd");
    for (const auto &test : cases) {
        // The tile's alpha is 255 throughout, so blending must give the same picture as a plain
        // copy.
        for (const bool blended : {false, true}) {
            tile.image.hasalpha = blended;
            const picture_t target(6, 4);
            const RECT &rect = test.rect;
            image_draw(target.image.dc, &tile.image, rect.left, rect.top, rect.right, rect.bottom,
                       test.anchor, test.fill);
            CHECK(picture_letters(&target) == test.expected);
        }
    }
}

TEST_CASE("a tiny tile covers a huge rectangle without a seam")
{
    picture_t tile(3, 2);
    picture_set(&tile, "abc def");
    std::string expected;
    // The tiling starts at -3001, and 3001 is one more than a multiple of both 3 and 2, hence the
    // + 1. Pixel (0, 0) takes index 1 * 3 + 1 = 4, an 'e'.
    for (int y = 0; y < 700; y++) {
        for (int x = 0; x < 900; x++)
            expected += "abcdef"[(y + 1) % 2 * 3 + (x + 1) % 3];
        expected += ' ';
    }
    expected.pop_back();

    for (const bool blended : {false, true}) {
        tile.image.hasalpha = blended;
        const picture_t target(900, 700);
        image_draw(target.image.dc, &tile.image, -3001, -3001, INT_MAX, INT_MAX, ANCHOR_TOP_LEFT,
                   FILL_HTILE | FILL_VTILE);
        // The inner parentheses make doctest see a plain bool, so a failure does not print two
        // strings of over 630,000 letters.
        CHECK((picture_letters(&target) == expected));
    }
}

TEST_CASE_FIXTURE(themefixture_t, "painting survives any number and leaves the DC as it was")
{
    use_theme("BUTTON_BITMAP_CHECKED = \"RES_205\"");
    const picture_t target(40, 40);
    const HDC dc = target.image.dc;
    const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    const HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);

    // The pairs include reversed rectangles and a width of INT_MAX - INT_MIN, which does not fit
    // an int.
    for (const int low : {INT_MIN, 0, INT_MAX}) {
        for (const int high : {INT_MIN, 1, INT_MAX}) {
            drawrect(dc, low, low, high, high, 0, 0, low, high);
            drawcheckbox(dc, low, low, high, high, true, false);
            drawcheckbox(dc, low, low, high, high, false, false);
            for (int fill = 0; fill < 2 * FILL_KEEPASPECT; fill++)
                image_draw(dc, &icon_images[ICON_CHECKED], low, 0, high, 30, fill % 16, fill);
        }
    }
    box_draw(dc, 0, 0, 40, 40, -1);
    box_draw(dc, 0, 0, 40, 40, BOX_COUNT);

    CHECK(GetCurrentObject(dc, OBJ_PEN) == pen);
    CHECK(GetCurrentObject(dc, OBJ_BRUSH) == brush);
}

TEST_CASE_FIXTURE(themefixture_t, "a box is its rectangle with its bitmap blended over it")
{
    use_theme("DRVITEM_INSIDE_COLOR_IU_H = 0x010203\nDRVITEM_BITMAP_FILENAME_IU_H = \"RES_205\"");
    const image_t &arrow = box_images[BOX_DRVITEM_IU_H];
    REQUIRE(arrow.pixels);
    // The bitmap's first pixel is fully transparent, so the colour read below at the target's
    // corner owes nothing to the bitmap.
    CHECK(*reinterpret_cast<const uint32_t *>(arrow.pixels) == 0);

    const picture_t target(64, 64);
    box_draw(target.image.dc, 0, 0, 64, 64, BOX_DRVITEM_IU_H);
    CHECK(GetPixel(target.image.dc, 0, 0) == color_of(BACKGROUND));
    CHECK(GetPixel(target.image.dc, 32, 63) == 0);
    CHECK(GetPixel(target.image.dc, 32, 60) == 0x010203);
    CHECK(GetPixel(target.image.dc, 32, 38) == GetPixel(arrow.dc, 32, 38));
}

TEST_CASE_FIXTURE(themefixture_t, "the shipped bitmaps load, premultiplied")
{
    REQUIRE(SetCurrentDirectoryW(built_path(L"dist").c_str()));
    theme_set(VAULT_BUILTIN);
    images_reload();
    for (const image_t &image : icon_images) {
        REQUIRE(image.pixels);
        CHECK(image.hasalpha);
        int brighter_than_alpha = 0;
        // Setting the two lowest bits of a byte's index leads to the alpha of its pixel: 5 | 3 is
        // 7, the last byte of the second pixel. In a premultiplied image no channel exceeds its
        // alpha.
        for (int at = 0; at < image.width * image.height * 4; at++)
            brighter_than_alpha += image.pixels[at] > image.pixels[at | 3];
        CHECK(brighter_than_alpha == 0);
    }
}

TEST_CASE_FIXTURE(themefixture_t, "a missing, damaged or enormous bitmap leaves its image empty")
{
    const std::string arrow(bytes_totext(get_resource(RES_EXPAND_UP)));
    write_themefile(L"empty.webp", "");
    write_themefile(L"text.webp", "This is no picture, however long it goes on.");
    write_themefile(L"cut.webp", arrow.substr(0, arrow.size() / 2));
    write_themefile(L"enormous.webp", read_file(fixture_path(L"ui/enormous.webp")));

    // RES_205 loads in the other tests, so the last name has to fail because of the letters in
    // front of it.
    for (const std::string name : {"absent.webp", "empty.webp", "text.webp", "cut.webp", "enormous.webp",
                                   "RES_1", "RES_-1", "RES_202", "RES_99999999", "picturRES_205"}) {
        CAPTURE(name);
        use_theme("BUTTON_BITMAP_CHECKED = \"" + name + "\"");
        CHECK_FALSE(icon_images[ICON_CHECKED].pixels);
        CHECK_FALSE(icon_images[ICON_CHECKED].bitmap);
    }

    // The loop has left ICON_CHECKED without pixels, so the tick must show even when there is no
    // bitmap for it.
    const picture_t ticked(15, 15);
    const picture_t clear(15, 15);
    drawcheckbox(ticked.image.dc, 0, 0, 15, 15, true, false);
    drawcheckbox(clear.image.dc, 0, 0, 15, 15, false, false);
    CHECK(picture_letters(&ticked) != picture_letters(&clear));
}

TEST_CASE_FIXTURE(themefixture_t, "boxes share a bitmap, and a reload releases every one")
{
    use_theme("POPUP_BITMAP_FILENAME = \"RES_205\"\nBUTTON_BITMAP_FILENAME = \"RES_205\"");
    CHECK(box_images[BOX_BUTTON].bitmap == box_images[BOX_POPUP].bitmap);

    // These copies keep the handle values after the release, so that GDI can be asked below
    // whether the objects still exist.
    const std::vector<image_t> before = {box_images[BOX_POPUP], icon_images[ICON_EXPAND_DOWN]};
    use_theme("BUTTON_BITMAP_FILENAME = \"RES_205\"");
    CHECK_FALSE(box_images[BOX_POPUP].pixels);
    CHECK(GetObjectType(box_images[BOX_BUTTON].bitmap) == OBJ_BITMAP);

    images_free();
    for (const image_t &image : before) {
        // An image that was empty from the start would pass the next two checks without proving
        // anything.
        REQUIRE(image.pixels);
        CHECK(GetObjectType(image.bitmap) == 0);
        CHECK(GetObjectType(image.dc) == 0);
    }
}

static void paint(canvas_t *canvas, HWND window, const RECT &area, int size, char letter)
{
    // Clears what was invalid before, so that `area` alone is left to repaint. The rectangle drawn
    // covers the whole canvas, and whatever changes outside `area` is a failure.
    ValidateRect(window, nullptr);
    InvalidateRect(window, &area, FALSE);
    canvas_begin(canvas, window, size, size);
    drawrect(canvas->memdc, 0, 0, size, size, color_of(letter), color_of(letter), 1, 0);
    canvas_end(canvas);
}

TEST_CASE("a canvas repaints only what is invalid, and keeps its bitmap until the size changes")
{
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr,
                                        nullptr, nullptr, nullptr);
    REQUIRE(window);
    const scopeguard_t destroy([&] { DestroyWindow(window); });
    canvas_t canvas;
    canvas_init(&canvas);

    paint(&canvas, window, {0, 0, 40, 40}, 40, 'a');
    const HBITMAP first = canvas.bitmap;
    paint(&canvas, window, {0, 0, 10, 10}, 40, 'b');
    CHECK(canvas.bitmap == first);
    CHECK(GetPixel(canvas.memdc, 9, 9) == color_of('b'));
    CHECK(GetPixel(canvas.memdc, 10, 10) == color_of('a'));

    paint(&canvas, window, {0, 0, 10, 10}, 30, 'c');
    const HBITMAP second = canvas.bitmap;
    // Column 30 is the first beyond a bitmap 30 pixels wide, where GetPixel has no colour to give.
    CHECK(GetPixel(canvas.memdc, 30, 0) == CLR_INVALID);
    canvas_free(&canvas);
    CHECK(GetObjectType(first) == 0);
    CHECK(GetObjectType(second) == 0);
}
