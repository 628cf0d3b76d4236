// The popups, read back from a recording of what they draw: every text with its place and colour.

#include "foundation/guard.h"
#include "foundation/text.h"
#include "inventory/sysinfo.h"
#include "manager/viewport.h"
#include "support/world.h"
#include "ui/image.h"
#include "ui/popup.h"
#include "ui/popupcompare.h"
#include "ui/popupinfo.h"
#include "ui/popuptable.h"
#include "ui/textdata.h"
#include "ui/window.h"
#include "vault/vault.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

// One text output call. The place and text come from the recording, whereas the width is measured
// afterwards, as the record is not asked for it.
struct drawntext_t {
    POINT at;
    COLORREF color;
    std::wstring text;
    int width;
};

// What `drawing_add` gathers while a metafile is played through. Texts stay in the order in which
// they were drawn, which `table_rows` and the tests that look at the first or last text rely on.
struct drawing_t {
    SIZE size;
    std::vector<drawntext_t> texts;
    std::vector<POINT> rectangles; ///< The top left corner of each.
    COLORREF color;                ///< Of the texts from here on.
};

/// The font of the built-in theme.
static HFONT font_make()
{
    return CreateFontW(-10, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, L"tahoma");
}

// Measures on the screen's DC, with the same font that `drawing_record` selects, so widths can be
// compared with the recorded places.
static int text_width(std::wstring_view text)
{
    const HDC screen = GetDC(nullptr);
    const scopeguard_t release([&] { ReleaseDC(nullptr, screen); });
    const HFONT font = font_make();
    const scopeguard_t remove([&] { DeleteObject(font); });
    // Declared last, so it is undone first: the DC gets its old font back before the font is
    // deleted, and the DC itself is released at the end.
    const dcguard_t restore(screen);
    SelectObject(screen, font);
    SIZE extent = {};
    GetTextExtentPoint32W(screen, text.data(), static_cast<int>(text.size()), &extent);
    return extent.cx;
}

// Called once for each record of the metafile, in drawing order. Records of other types are passed
// over, and returning 1 goes on to the next record, where 0 would end the enumeration.
static int CALLBACK drawing_add(HDC, HANDLETABLE *, const ENHMETARECORD *record, int, LPARAM context)
{
    auto *drawing = reinterpret_cast<drawing_t *>(context);
    if (record->iType == EMR_SETTEXTCOLOR) {
        // A metafile sets the colour in a record of its own, so it is remembered here and given to
        // the texts that follow until it changes.
        drawing->color = reinterpret_cast<const EMRSETTEXTCOLOR *>(record)->crColor;
    } else if (record->iType == EMR_EXTTEXTOUTW) {
        const EMRTEXT &text = reinterpret_cast<const EMREXTTEXTOUTW *>(record)->emrtext;
        // `offString` counts bytes from the start of the whole record, not from the EMRTEXT inside
        // it. The characters need not end in a null, so the string is built with their count.
        const auto *chars =
            reinterpret_cast<const wchar_t *>(reinterpret_cast<const BYTE *>(record) + text.offString);
        const std::wstring string(chars, text.nChars);
        drawing->texts.push_back(
            {{text.ptlReference.x, text.ptlReference.y}, drawing->color, string, text_width(string)});
    } else if (record->iType == EMR_RECTANGLE) {
        const RECTL &box = reinterpret_cast<const EMRRECTANGLE *>(record)->rclBox;
        drawing->rectangles.push_back({box.left, box.top});
    }
    return 1;
}

/// Paints twice, as the popup does: the second time at the size that the first asked for.
static drawing_t drawing_record(const std::function<SIZE(HDC, SIZE)> &painter)
{
    drawing_t drawing = {};
    // The first round gets a client area of one pixel, so its layout is of use only for the size
    // that it returns.
    SIZE client = {1, 1};
    for (int round = 0; round < 2; round++) {
        // Drops what the first round recorded, so the result holds the texts and the colour
        // changes of the last round alone.
        drawing = {};
        const HDC screen = GetDC(nullptr);
        const HDC hdc = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
        ReleaseDC(nullptr, screen);
        REQUIRE(hdc);
        const HFONT font = font_make();
        SelectObject(hdc, font);
        drawing.size = painter(hdc, client);
        // Closing the metafile ends its DC. The font is deleted after that, when it is no longer
        // selected anywhere.
        const HENHMETAFILE recording = CloseEnhMetaFile(hdc);
        DeleteObject(font);
        // No DC is needed, since the callback only reads the records and nothing is played back on
        // a device.
        EnumEnhMetaFile(nullptr, recording, drawing_add, &drawing, nullptr);
        DeleteEnhMetaFile(recording);
        client = drawing.size;
    }
    return drawing;
}

/// The text that starts so, in the column that begins at `left`. Fails the test when there is none.
static drawntext_t drawing_find(const drawing_t &drawing, std::wstring_view start, int left = 0)
{
    // Takes the first match in drawing order. `left` is a lower bound only, so the default also
    // finds texts in a right column, but not one scrolled to a negative x.
    for (const drawntext_t &text : drawing.texts) {
        if (text.text.starts_with(start) && text.at.x >= left)
            return text;
    }
    // FAIL ends the test by throwing, so the return below it just satisfies the compiler.
    FAIL("nothing drawn starts with ", text_narrow(start));
    return {};
}

/// The text drawn so. Fails the test when there is none.
static drawntext_t drawing_get(const drawing_t &drawing, std::wstring_view text)
{
    for (const drawntext_t &drawn : drawing.texts) {
        if (drawn.text == text)
            return drawn;
    }
    FAIL("nothing drawn reads ", text_narrow(text));
    return {};
}

static bool drawing_has(const drawing_t &drawing, std::wstring_view text)
{
    return std::ranges::any_of(drawing.texts, [&](const drawntext_t &drawn) { return drawn.text == text; });
}

/// The popup is as large as what it shows: each text ends before what `right_edge` gives for it, the widest
/// no more than `allowance` before, and the last line ends at the bottom margin.
static void check_fits(const drawing_t &drawing, const std::function<int(const drawntext_t &)> &right_edge,
                       int allowance = 0)
{
    const int margin_y = theme_pixels(POPUP_OFSY);
    // `slack` becomes the smallest gap between a text and its right edge. It starts at INT_MAX, so
    // a drawing without texts fails the check against `allowance` instead of passing as a perfect
    // fit.
    int slack = INT_MAX;
    int bottom = 0;
    for (const drawntext_t &text : drawing.texts) {
        CAPTURE(text_narrow(text.text));
        CHECK(text.at.x >= theme_pixels(POPUP_OFSX));
        CHECK(text.at.y >= margin_y);
        CHECK(text.at.x + text.width <= right_edge(text));
        slack = std::min<int>(slack, right_edge(text) - text.at.x - text.width);
        // A text's place is its top, so one line height is added to get where the line ends.
        bottom = std::max<int>(bottom, text.at.y + theme_pixels(POPUP_WY));
    }
    CHECK(slack >= 0);
    CHECK(slack <= allowance);
    CHECK(bottom == drawing.size.cy - margin_y);
}

static std::wstring lang(langkey_t key)
{
    return lang_text(key);
}

static COLORREF theme_color(themekey_t key)
{
    return static_cast<COLORREF>(theme_number(key));
}

TEST_CASE("the system information shows the computer, and leaves out what its battery does not know")
{
    world_t world({.battery = true, .monitors = {{30, 48}}});
    state_t *state = &world.bundle.state;
    // A copy of the battery that the test computer comes with. Its percentage is UINT8_MAX, which
    // is how the loop below tells the two apart.
    const battery_t unknown = state_getbattery(state);
    // The lifetime is in seconds: 5400 / 60 gives the 90 minutes expected below. UINT32_MAX stands
    // for a full lifetime that is not known, so that line must be missing.
    const battery_t charging = {.acline = AC_LINE_OFFLINE,
                                .flags = BATTERY_HIGH | BATTERY_CHARGING,
                                .percent = 55,
                                .reserved = 0,
                                .lifetime = 5400,
                                .fulllifetime = UINT32_MAX};

    for (const battery_t &battery : {unknown, charging}) {
        // The popup reads the battery through the state, so a new record is added to it and takes
        // the place of the old one in each round.
        state->battery = state_adddata(state, &battery, sizeof battery);
        const drawing_t drawing = drawing_record([&](HDC hdc, SIZE) { return popup_sysinfo(state, hdc); });
        // The closing hint stands at the margin, but takes as much room as an indented line.
        check_fits(
            drawing, [&](const drawntext_t &) { return drawing.size.cx - theme_pixels(POPUP_OFSX); }, 10);

        const int heading_x = theme_pixels(POPUP_OFSX);
        const int label_x = heading_x + 10;
        // Finds the label, then the text on the same line in the value column, 95 pixels further
        // right. A label without a value gives an empty string, which then fails the comparison; a
        // missing label ends the test.
        const auto value = [&](langkey_t label) {
            const drawntext_t found = drawing_find(drawing, lang(label));
            CHECK(found.at.x == label_x);
            for (const drawntext_t &text : drawing.texts) {
                if (text.at.y == found.at.y && text.at.x == label_x + 95)
                    return text.text;
            }
            return std::wstring();
        };
        CHECK(drawing_find(drawing, lang(STR_SYSINF_WINDOWS)).at.x == heading_x);
        CHECK(value(STR_SYSINF_VERSION) == L"Windows 7 (6.1.0)");
        CHECK(value(STR_SYSINF_CPU_ARCH) == lang(STR_SYSINF_64BIT));
        CHECK(value(STR_SYSINF_LOCALE) == L"409");
        CHECK(value(STR_SYSINF_WINDIR) == L"C:\\Windows\\inf\\");

        const drawntext_t monitor = drawing_find(drawing, L"30 cm");
        // The diagonal is the root of 30² + 48², about 56.6 cm, and 56.6 / 2.54 gives 22.3 inches.
        // The ratio is the longer side by the shorter, 48 / 30 = 1.6.
        CHECK(monitor.text == L"30 cm x 48 cm (22.3 inches) 1.600 wide");
        CHECK(monitor.at.y == drawing_find(drawing, lang(STR_SYSINF_MONITORS)).at.y + theme_pixels(POPUP_WY));
        const drawntext_t hint = drawing.texts.back();
        CHECK(hint.text == lang(STR_SYSINF_MISC));
        CHECK(hint.color == theme_color(POPUP_CMP_BETTER_COLOR));
        // Two line heights below the monitor, which leaves one blank line between them.
        CHECK(hint.at.y == monitor.at.y + 2 * theme_pixels(POPUP_WY));

        if (battery.percent == UINT8_MAX) {
            CHECK(value(STR_SYSINF_AC_STATUS) == lang(STR_SYSINF_ONLINE));
            CHECK(value(STR_SYSINF_FLAGS) == lang(STR_SYSINF_HIGH));
            for (const langkey_t absent : {STR_SYSINF_CHARGED, STR_SYSINF_LIFETIME, STR_SYSINF_FULLLIFETIME})
                CHECK_FALSE(drawing_has(drawing, lang(absent)));
        } else {
            CHECK(value(STR_SYSINF_AC_STATUS) == lang(STR_SYSINF_OFFLINE));
            CHECK(value(STR_SYSINF_FLAGS) == lang(STR_SYSINF_HIGH) + lang(STR_SYSINF_CHARGING));
            CHECK(value(STR_SYSINF_CHARGED) == L"55");
            CHECK(value(STR_SYSINF_LIFETIME) == L"90 " + lang(STR_SYSINF_MINS));
            CHECK_FALSE(drawing_has(drawing, lang(STR_SYSINF_FULLLIFETIME)));
        }
    }
}

TEST_CASE("the about popup keeps its size, and its credits fall on lines that the licence leaves free")
{
    world_t world({});
    const drawing_t drawing = drawing_record([](HDC hdc, SIZE) { return popup_about(hdc); });
    const int wy = theme_pixels(POPUP_WY);
    const int top = theme_pixels(POPUP_OFSY);
    CHECK(drawing.size.cx == theme_pixels(POPUP_WX));
    // Seventeen lines and a margin above and below. The popup test further down expects the same
    // size of the real window.
    CHECK(drawing.size.cy == 2 * top + 17 * wy);

    CHECK(drawing.texts.front().text == L"Korvane Driver Installer " + lang(STR_ABOUT_VER));
    const drawntext_t developers = drawing_find(drawing, lang(STR_ABOUT_DEV_TITLE));
    const drawntext_t testers = drawing_find(drawing, lang(STR_ABOUT_TESTERS_TITLE));
    CHECK(developers.at.y == top + 4 * wy);
    CHECK(testers.at.y == top + 5 * wy);
    for (const drawntext_t &text : drawing.texts) {
        CAPTURE(text_narrow(text.text));
        CHECK(text.at.x + text.width <= drawing.size.cx - theme_pixels(POPUP_OFSX));
        CHECK(text.at.y + wy <= drawing.size.cy - top);
        if (text.text != developers.text && text.text != testers.text)
            CHECK((text.at.y + wy <= developers.at.y || text.at.y >= testers.at.y + wy));
    }
}

TEST_CASE("a text ends where it was measured to end, so that the next column does not run into it")
{
    world_t world({});
    const std::wstring text = L"| EXAMPLE\\GRAPHICS_0001 | 00FF0000 | Example Graphics Series 400";
    image_t picture = {};
    REQUIRE(image_create(&picture, 600, 20));
    const scopeguard_t free([&] { image_free(&picture); });
    const HFONT font = font_make();
    const scopeguard_t remove([&] { DeleteObject(font); });
    SelectObject(picture.dc, font);
    // Turns every pixel white, so that any pixel whose blue byte is no longer 255 counts as ink.
    memset(picture.pixels, UINT8_MAX, picture.width * picture.height * sizeof(RGBQUAD));

    const textdata_t td = {.hdc = picture.dc, .x = 0, .y = 2, .wy = 12, .maxsz = 0};
    textdata_draw(&td, 10, text, POPUP_TEXT_COLOR);
    GdiFlush();
    // One past the rightmost column with ink, which makes it comparable with a start plus a width.
    // The modulo turns a pixel's index into its column.
    int ink_right = 0;
    for (int at = 0; at < picture.width * picture.height; at++) {
        if (picture.pixels[at * sizeof(RGBQUAD)] != UINT8_MAX)
            ink_right = std::max(ink_right, at % picture.width + 1);
    }
    // Without this lower bound the next check would also pass when nothing was drawn, as
    // `ink_right` would still be 0.
    CHECK(ink_right > 10 + textdata_measure(&td, text) / 2);
    CHECK(ink_right <= 10 + textdata_measure(&td, text));
}

constexpr wchar_t FIRST_ID[] = L"PCI\\VEN_10EC&DEV_8168";
constexpr wchar_t CLASS_ID[] = L"PCI\\CC_0200";

/// On 64-bit Windows, a driver for 32-bit Windows only is a candidate that does not fit.
static world_t world_ofcandidates()
{
    // This installed driver is the weak side of the comparison: it matches by the class ID alone,
    // and a first version number of -1 makes its version show as unknown.
    testdriver_t unknown_version;
    unknown_version.matchingid = CLASS_ID;
    unknown_version.version.ver1 = -1;
    const testcomputer_t computer = {
        .devices = {
            {.name = L"Matched by its class",
             .hardwareids = {FIRST_ID, L"PCI\\VEN_10EC"},
             .compatibleids = {CLASS_ID},
             .driver = unknown_version},
            {.name = L"Matched alike", .hardwareids = {L"PCI\\VEN_10EC&DEV_8169"}, .driver = testdriver_t{}},
            {.name = L"Without a driver", .hardwareids = {L"PCI\\VEN_10EC&DEV_8136"}},
        }};
    // The first two entries offer the same ID, once for each kind of Windows. They give the first
    // device two rows: candidate 0, which fits, and candidate 1, which does not.
    const testpack_t pack = {
        .infs = {{.ids = {text_narrow(FIRST_ID)}, .folder = "x64\\", .decorations = {"NTamd64"}},
                 {.ids = {text_narrow(FIRST_ID)}, .folder = "x86\\", .decorations = {"NTx86"}},
                 {.ids = {"PCI\\VEN_10EC&DEV_8169"}},
                 {.ids = {"PCI\\VEN_10EC&DEV_8136"}}}};
    // The world is built directly in the caller's variable. It must not be moved, because the
    // matcher holds the addresses of the state and collection next to it, and the managers hold
    // that of the matcher.
    return world_t(computer, {pack});
}

static drawing_t drawing_ofcompare(int32_t row)
{
    // Held through both rounds of painting, since a world does not take `sync` itself. The row's
    // index is worked out by the caller before this.
    const lockguard_t guard(&sync);
    return drawing_record([&](HDC hdc, SIZE client) { return popup_drvcmp(manager_cur, row, hdc, client); });
}

TEST_CASE("the comparison colours the side that wins each line, and keeps each column inside its half")
{
    world_t world = world_ofcandidates();
    // The installed driver fills the left half and the candidate the right, so a lookup with
    // `half` as its left bound reads the candidate's line.
    const drawing_t bymodel = drawing_ofcompare(world_findrow(L"Matched by its class"));
    const int half = bymodel.size.cx / 2;
    const int margin = theme_pixels(POPUP_OFSX);
    const COLORREF normal = theme_color(POPUP_TEXT_COLOR);
    const COLORREF better = theme_color(POPUP_CMP_BETTER_COLOR);

    for (const drawntext_t &text : bymodel.texts) {
        if (text.at.x >= half)
            CHECK(text.at.x >= half + margin);
    }
    // The right edge depends on the half that a text starts in. With no allowance, the widest text
    // of the two halves has to end exactly at its margin.
    check_fits(bymodel, [&](const drawntext_t &text) {
        return (text.at.x >= half ? bymodel.size.cx : half) - margin;
    });

    // The candidate was matched by the first hardware ID, the installed driver only by the class.
    CHECK(drawing_find(bymodel, lang(STR_HINT_ID)).color == normal);
    CHECK(drawing_find(bymodel, lang(STR_HINT_ID), half).color == better);
    // On both sides the ID that made the match is highlighted. The ID between them belongs to the
    // device but matched neither driver, so it keeps the normal colour.
    for (const wchar_t *id : {FIRST_ID, CLASS_ID})
        CHECK(drawing_get(bymodel, id).color == theme_color(POPUP_HWID_COLOR));
    CHECK(drawing_get(bymodel, L"PCI\\VEN_10EC").color == normal);

    const drawntext_t version = drawing_find(bymodel, lang(STR_HINT_VERSION));
    CHECK(version.text == lang(STR_HINT_VERSION) + lang(STR_HINT_UNKNOWN));
    CHECK(version.color == normal);
    CHECK(drawing_find(bymodel, lang(STR_HINT_DATE), half).color == better);
    CHECK(drawing_find(bymodel, lang(STR_HINT_SCORE), half).color == normal);
    CHECK(drawing_find(bymodel, lang(STR_HINT_SECTION), half).color == normal);

    // Candidate 1 is the one for 32-bit Windows, and its section line is what shows that it does
    // not fit.
    const drawing_t unfit = drawing_ofcompare(world_findrow(L"Matched by its class", 1));
    CHECK(drawing_find(unfit, lang(STR_HINT_SECTION), unfit.size.cx / 2).color ==
          theme_color(POPUP_CMP_INVALID_COLOR));

    // Both were matched by the same ID, which then decides nothing.
    const drawing_t alike = drawing_ofcompare(world_findrow(L"Matched alike"));
    CHECK(drawing_find(alike, lang(STR_HINT_ID)).color == normal);
    CHECK(drawing_find(alike, lang(STR_HINT_ID), alike.size.cx / 2).color == normal);
    CHECK(drawing_get(alike, L"PCI\\VEN_10EC&DEV_8169").color == theme_color(POPUP_HWID_COLOR));
}

static drawing_t drawing_oftable(int32_t row, int left_onscreen, int hscroll = 0)
{
    const lockguard_t guard(&sync);
    // In the first round the frame is one pixel high. Rows below it are not drawn but count for
    // the size, so the second round gets a frame that holds the whole table.
    return drawing_record([&](HDC hdc, SIZE client) {
        const RECT frame = {left_onscreen, 0, left_onscreen + client.cx, client.cy};
        return popup_drvlist(manager_cur, row, hdc, frame, hscroll);
    });
}

/// The texts of the table's rows, row by row.
static std::vector<std::vector<drawntext_t>> table_rows(const drawing_t &drawing)
{
    std::vector<std::vector<drawntext_t>> rows;
    for (const drawntext_t &text : drawing.texts) {
        // The headings stand at x = 10 even when the table is scrolled, so their place is enough
        // to tell them from cells.
        if (text.at.x == 10)
            continue;
        // A new row begins when y changes. This works because the cells of a row are drawn one
        // after the other.
        if (rows.empty() || rows.back().front().at.y != text.at.y)
            rows.emplace_back();
        rows.back().push_back(text);
    }
    return rows;
}

TEST_CASE("the table lists the device's candidates in columns that never overlap, and marks the row hovered")
{
    world_t world = world_ofcandidates();
    // Hovering the second candidate rather than the first shows that the mark follows the row: it
    // must appear at `rows[2]`, after the installed driver and candidate 0.
    const int32_t hovered = world_findrow(L"Matched by its class", 1);
    const drawing_t table = drawing_oftable(hovered, 0);
    const int top = theme_pixels(POPUP_OFSY);
    const int margin = theme_pixels(POPUP_OFSX);

    CHECK(drawing_find(table, lang(STR_HINT_INSTDRV)).at.y == top);
    CHECK(drawing_find(table, lang(STR_HINT_AVAILDRVS)).at.y == top + 36);
    const std::vector<std::vector<drawntext_t>> rows = table_rows(table);
    REQUIRE(rows.size() == 3);
    // Lines are 12 pixels apart: the heading at 0, the installed driver at 12, a blank line at 24,
    // the second heading at 36 and the candidates at 48 and 60.
    CHECK(rows[0].front().at.y == top + 12);
    CHECK(rows[1].front().at.y == top + 48);
    CHECK(rows[2].front().at.y == top + 60);
    // Each candidate is labelled with its index in `manager_cur`. The two rows are neighbours
    // there, so the one above the hovered row has the index before it.
    CHECK(rows[1].front().text == text_format(L"$%04d", hovered - 1));
    CHECK(rows[1].front().color == theme_color(POPUP_LST_BETTER_COLOR));
    CHECK(rows[2].front().color == theme_color(POPUP_LST_INVALID_COLOR));
    CHECK(drawing_has(table, lang(STR_HINT_UNKNOWN)));
    REQUIRE(table.rectangles.size() == 1);
    CHECK(table.rectangles[0].y == rows[2].front().at.y);

    for (const std::vector<drawntext_t> &row : rows) {
        CHECK(row.front().at.x == margin);
        for (size_t cell = 1; cell < row.size(); cell++) {
            CAPTURE(text_narrow(row[cell].text));
            CHECK(row[cell - 1].at.x + row[cell - 1].width <= row[cell].at.x);
        }
    }
    // Cells are compared by place and not by number, so the lower row may lack a cell, but any it
    // has must line up with a column of the row above.
    CHECK(std::ranges::all_of(rows[2], [&](const drawntext_t &cell) {
        return std::ranges::any_of(rows[1],
                                   [&](const drawntext_t &above) { return above.at.x == cell.at.x; });
    }));
    check_fits(table, [&](const drawntext_t &) { return table.size.cx - 2 * margin; });
    CHECK_FALSE(drawing_has(table, lang(STR_HINT_SCROLL)));

    // Scrolled, the rows move and the headings stay.
    const drawing_t scrolled = drawing_oftable(hovered, 0, -50);
    CHECK(table_rows(scrolled)[1].front().at.x == margin - 50);
    CHECK(drawing_find(scrolled, lang(STR_HINT_AVAILDRVS)).at.x == 10);
    CHECK(scrolled.rectangles[0].x == margin - 50);

    // Where the table would pass the edge of the screen, it says how to see the rest.
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // The frame begins ten pixels before the screen's right edge, so the table cannot fit.
    const drawing_t atedge = drawing_oftable(hovered, desktop.right - 10);
    const drawntext_t scroll = atedge.texts.back();
    CHECK(scroll.text == lang(STR_HINT_SCROLL));
    // The hint comes two lines of 12 after the last row, with a blank line between, and the popup
    // grows by the same 24 pixels.
    CHECK(scroll.at.y == rows[2].front().at.y + 24);
    CHECK(atedge.size.cy == table.size.cy + 24);

    const drawing_t nodriver = drawing_oftable(world_findrow(L"Without a driver"), 0);
    // Without an installed driver its line is gone, so the second heading and the rows after it
    // stand 12 pixels higher than in the first table.
    CHECK(drawing_find(nodriver, lang(STR_HINT_AVAILDRVS)).at.y == top + 24);
    CHECK(table_rows(nodriver).front().front().at.y == top + 36);
}

/// Each text as its place and itself.
static std::vector<std::wstring> drawing_places(const drawing_t &drawing, int below = INT_MAX)
{
    // Putting place and text into one string lets two drawings be compared as plain lists. A text
    // counts by its top, so one that starts above `below` is kept even if it reaches past it.
    std::vector<std::wstring> places;
    for (const drawntext_t &text : drawing.texts) {
        if (text.at.y < below)
            places.push_back(text_format(L"%d,%d ", text.at.x, text.at.y) + text.text);
    }
    return places;
}

TEST_CASE("rows below the popup's window are left out of the table, but still count for its size and columns")
{
    // The last candidate, the earliest, has the widest description.
    std::vector<testinf_t> infs;
    for (int i = 0; i < 40; i++) {
        // The year falls from 2040 to 2001 as `i` rises, which puts the entry with the wide
        // description last. The folders differ so that no two entries share a place.
        infs.push_back({.ids = {"X\\1"},
                        .description = i == 39 ? "A description wider than every other" : "Short",
                        .folder = text_format("%d\\", i),
                        .date = text_format("01/01/%d", 2040 - i)});
    }
    const world_t world({.devices = {{.name = L"Many", .hardwareids = {L"X\\1"}, .driver = testdriver_t{}}}},
                        {{.infs = infs}});
    const int32_t row = world_findrow(L"Many");
    const drawing_t whole = drawing_oftable(row, 0);
    // Forty candidates and the row of the installed driver.
    REQUIRE(table_rows(whole).size() == 41);

    constexpr int window_height = 100;
    const lockguard_t guard(&sync);
    const drawing_t cut = drawing_record([&](HDC hdc, SIZE client) {
        return popup_drvlist(manager_cur, row, hdc, {0, 0, client.cx, window_height}, 0);
    });
    // The widest row stands more than 500 pixels down, far outside the window of 100, so an equal
    // width means that it was measured although it was not drawn.
    CHECK(cut.size.cx == whole.size.cx);
    CHECK(cut.size.cy == whole.size.cy);
    CHECK(drawing_places(cut) == drawing_places(whole, window_height));
    // Candidates start 48 pixels below the margin and 12 apart, so at most five of them begin
    // above 100. With the installed driver that makes six, well under the bound.
    CHECK(table_rows(cut).size() < 10);
}

/// The popup of this thread, beside a window that covers the screen.
struct popupfixture_t {
    popupfixture_t()
    {
        // The window class gets the popup's real window procedure, and must be registered before
        // `popup_create` makes a window of it.
        WNDCLASSW popup_class = {};
        popup_class.lpfnWndProc = wndproc_popup;
        popup_class.hInstance = GetModuleHandleW(nullptr);
        popup_class.lpszClassName = CLASS_POPUP;
        RegisterClassW(&popup_class);
        tracked = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                  GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
        popup_create(tracked);
        REQUIRE(hPopup);
        // A layered window stays unseen until its attributes are set; 255 makes it fully opaque.
        SetLayeredWindowAttributes(hPopup, 0, UINT8_MAX, LWA_ALPHA);
    }
    ~popupfixture_t()
    {
        // Windows go before their class, because a class cannot be unregistered while a window of
        // it exists.
        DestroyWindow(hPopup);
        DestroyWindow(tracked);
        UnregisterClassW(CLASS_POPUP, GetModuleHandleW(nullptr));
    }

    // Initialised before the constructor's body and destroyed after the destructor's, so the theme
    // and the list are there for as long as the popup's window is.
    world_t world = world_ofcandidates();
    HWND tracked;
};

static RECT popup_frame()
{
    RECT frame = {};
    GetWindowRect(hPopup, &frame);
    return frame;
}

TEST_CASE_FIXTURE(popupfixture_t,
                  "a popup stands beside the cursor inside the work area, and only with a subject")
{
    // The about popup has a size of its own once it has been painted.
    popup_show(NO_SUBJECT, POPUP_ABOUT, {100, 100}, tracked);
    // Sends the paint message at once. No message loop runs in this test, so the popup would
    // otherwise not be painted and would not learn its size.
    UpdateWindow(hPopup);
    popup_show(NO_SUBJECT, POPUP_ABOUT, {100, 100}, tracked);
    const SIZE size = {theme_pixels(POPUP_WX), 2 * theme_pixels(POPUP_OFSY) + 17 * theme_pixels(POPUP_WY)};
    REQUIRE(popup_frame().right - popup_frame().left == size.cx);
    REQUIRE(popup_frame().bottom - popup_frame().top == size.cy);

    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Normally the popup stands 10 to the right of the cursor and 20 below it. Near the right edge
    // it is pushed back until 5 pixels are left, and near the bottom it moves above the cursor,
    // ending 10 pixels over it: from bottom - 5 to bottom - 15 less its height. At (0, 0) it keeps
    // 5 pixels more than usual each way.
    const struct {
        POINT cursor;
        POINT corner;
    } places[] = {
        {{100, 100}, {110, 120}},
        {{work.right - 3, 100}, {work.right - 5 - size.cx, 120}},
        {{100, work.bottom - 5}, {110, work.bottom - 15 - size.cy}},
        {{0, 0}, {15, 25}},
    };
    for (const auto &place : places) {
        CAPTURE(place.cursor.x);
        CAPTURE(place.cursor.y);
        popup_show(NO_SUBJECT, POPUP_ABOUT, place.cursor, tracked);
        CHECK(IsWindowVisible(hPopup));
        CHECK(popup_frame().left == place.corner.x);
        CHECK(popup_frame().top == place.corner.y);
    }

    const struct {
        int subject;
        popupkind_t kind;
    } nothing_to_show[] = {
        {STR_EMPTY, POPUP_TEXT},    {STR_EMPTY_H, POPUP_TEXT},   {STR_SHOW_SYSINFO_H, POPUP_TEXT},
        {NO_SUBJECT, POPUP_DRVCMP}, {NO_SUBJECT, POPUP_DRVLIST}, {0, POPUP_NONE},
    };
    for (const auto &test : nothing_to_show) {
        CAPTURE(test.subject);
        // Shows the popup first, so that the check after the next call proves it was hidden and
        // not merely never shown.
        popup_show(NO_SUBJECT, POPUP_ABOUT, {100, 100}, tracked);
        popup_show(test.subject, test.kind, {100, 100}, tracked);
        CHECK_FALSE(IsWindowVisible(hPopup));
    }
    // The same kind as the first three cases above, but with a text to show, so it is the subject
    // and not the kind that hid them.
    popup_show(STR_HINT_DRIVER, POPUP_TEXT, {100, 100}, tracked);
    CHECK(IsWindowVisible(hPopup));
}
