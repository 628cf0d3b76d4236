/*
 * Checks where manager_layout and manager_animate put the rows, and which row manager_hittest
 * finds at a point. Layout sets the targets and speeds, animation moves the rows towards them as
 * the tick count advances, and the hit test has to agree with the positions reached. The cases
 * share manager_cur and the global field width and theme numbers.
 */
#include "manager/layout.h"

#include "foundation/options.h"
#include "manager/selection.h"
#include "manager/viewport.h"
#include "support/workspace.h"
#include "support/world.h"
#include "vault/vault.h"

#include <doctest/doctest.h>

#include <algorithm>

// Shown: the restore point, one candidate of Net, two of Sound, and two devices without any.
struct layoutfixture_t {
    // The theme file has to be written before theme_enum looks for themes. Its numbers and the
    // width of 520 are what all positions expected in the fixture's cases are computed from.
    layoutfixture_t()
    {
        write_file(
            L"tools\\QVR\\themes\\test.txt",
            "DRVITEM_OFSX=10\nDRVITEM_WX=-10\nDRVITEM_OFSY=15\nDRVITEM_WY=32\nDRVITEM_DIST_Y0=50\n"
            "DRVITEM_DIST_Y1=37\nDRVITEM_LINE_INTEND=30\nITEM_CHECKBOX_OFS_X=5\nITEM_CHECKBOX_OFS_Y=6\n"
            "ITEM_CHECKBOX_SIZE=19\n");
        theme_enum();
        theme_set(0);
        field_wx = 520;
        manager_filter(manager_cur, FILTER_SHOW_BETTER | FILTER_SHOW_NF_STANDARD);
    }

    workspace_t workspace;
    world_t world{{.devices = {{L"Net", {L"X\\NET"}}, {L"Sound", {L"X\\SOUND"}}, {L"Plain"}, {L"Plainer"}}},
                  {{L"net.7z", {{.ids = {"X\\NET"}, .decorations = {"NTamd64", "NTx86"}}}},
                   {L"sound.7z", {{{"X\\SOUND"}, "one"}, {{"X\\SOUND"}, "two"}}}}};
};

static void settle()
{
    // Layout has to come first, since it sets the targets. 1000 ms is more than the 500 that a
    // glide takes, so every row arrives.
    manager_layout(manager_cur);
    manager_animate(manager_cur, manager_cur->animstart + 1000);
}

static std::vector<int> positions_from(int32_t first)
{
    std::vector<int> positions;
    for (const drvitem_t &row : manager_rows(manager_cur).subspan(first))
        positions.push_back(drvitem_gety(&row));
    return positions;
}

TEST_CASE_FIXTURE(layoutfixture_t,
                  "alternatives and devices without candidates are packed, hidden rows tucked away")
{
    settle();
    // A row's y includes its own step, 50 for a normal row and 37 for a packed one: Sound is at
    // 115 + 50 = 165, its alternative at 202, Plain at 252 and Plainer at 289. The second 115 is
    // Net's hidden candidate, resting on the row before it. The box of a row begins 50 above its
    // y.
    CHECK(positions_from(FIXEDITEM_INSTALL) == std::vector{15, 65, 115, 115, 165, 202, 252, 289});

    manager_filter(manager_cur, FILTER_SHOW_NF_STANDARD);
    settle();
    CHECK(positions_from(FIXEDITEM_INSTALL) == std::vector{65, 65, 65, 65, 65, 65, 115, 152});
}

TEST_CASE_FIXTURE(layoutfixture_t,
                  "a row glides to its place in half a second, also when the tick count wraps")
{
    settle();
    drvitem_t *far_row = world_row(L"Net");
    drvitem_t *near_row = world_row(L"Sound");
    far_row->curpos += 300 * ROWPOS_PIXEL;
    // 327 units over 500 ms make a speed of 0 in whole numbers, so this row would never arrive by
    // its speed alone and has to be put on its target.
    near_row->curpos -= 327;
    manager_layout(manager_cur);
    // 300 pixels of 65536 units over 500 ms are 39321.6 units per ms, cut to a whole number; the
    // sign is negative because the row moves up.
    CHECK(far_row->speed == -39321);

    // The start lies 100 ticks before the wrap, so tick 150 means 250 ms: half the time, with 150
    // of the 300 pixels left. Tick 401 means 501 ms, which ends the glide, and the next call has
    // nothing more to move.
    manager_cur->animstart = UINT32_MAX - 99;
    CHECK(manager_animate(manager_cur, 150));
    CHECK(drvitem_gety(far_row) == 115 + 150);
    CHECK(near_row->curpos == near_row->targetpos);
    CHECK(manager_animate(manager_cur, 401));
    CHECK(far_row->curpos == 115 * ROWPOS_PIXEL);
    CHECK_FALSE(manager_animate(manager_cur, 402));

    // The result of an installation blinks.
    manager_cur->items[FIXEDITEM_INSTALL].status = STR_INST_OK;
    CHECK(manager_animate(manager_cur, 403));
    install_state = INSTALL_RUNNING;
    CHECK_FALSE(manager_animate(manager_cur, 404));
}

TEST_CASE_FIXTURE(layoutfixture_t, "a point is over a row's body, checkbox or expander, or over no row")
{
    settle();
    const int32_t first = world_findrow(L"Sound"); // Its box begins at 115, and the alternative's at 152.
    // Edges do not count as hits. The checkbox starts at 10 + 5 = 15 and is 19 wide, so it answers
    // from 16 to 33, and downwards from 115 + 6 = 121 it answers from 122 to 139. The alternative
    // is indented by 30 and so begins to answer at 46; it has no expander.
    const struct {
        int x, y;
        int32_t index;
        hitzone_t zone;
    } cases[] = {
        {9, 130, HIT_OUTSIDE, ZONE_BODY},   {511, 130, HIT_OUTSIDE, ZONE_BODY},
        {15, 130, HIT_OUTSIDE, ZONE_BODY},  {200, 115, HIT_BETWEEN, ZONE_BODY},
        {200, 147, HIT_BETWEEN, ZONE_BODY}, {200, 116, first, ZONE_BODY},
        {16, 122, first, ZONE_CHECKBOX},    {33, 139, first, ZONE_CHECKBOX},
        {34, 130, first, ZONE_BODY},        {20, 121, first, ZONE_BODY},
        {20, 140, first, ZONE_BODY},        {465, 130, first, ZONE_BODY},
        {466, 130, first, ZONE_EXPANDER},   {510, 146, first, ZONE_EXPANDER},
        {45, 165, HIT_OUTSIDE, ZONE_BODY},  {46, 165, first + 1, ZONE_CHECKBOX},
        {500, 165, first + 1, ZONE_BODY},
    };
    for (const auto &test : cases) {
        CAPTURE(test.x);
        CAPTURE(test.y);
        CHECK(manager_hittest(manager_cur, test.x, test.y, 0) == hit_t{test.index, test.zone});
    }
}

TEST_CASE_FIXTURE(layoutfixture_t, "rows that are scrolled under the pinned ones cannot be hit")
{
    manager_setitemtext(manager_cur, FIXEDITEM_INDEXING, L"", 0);
    settle();
    CHECK(manager_pinnedline(manager_cur) == 65);
    // The pinned row ignores the scroll offset of 115. Without the pinned line, y = 30 would mean
    // 145 in the list, which is in Net's box, and y = 64 would mean 179, which is in Sound's. From
    // 65 on the scrolled rows answer.
    CHECK(manager_hittest(manager_cur, 200, 30, 115).index == FIXEDITEM_INDEXING);
    CHECK(manager_hittest(manager_cur, 200, 64, 115).index == HIT_BETWEEN);
    CHECK(manager_hittest(manager_cur, 200, 65, 115).index == world_findrow(L"Sound"));
}

TEST_CASE("thousands of rows keep their order while they move, however late the timer comes")
{
    const world_t world({.devices = std::vector<testdevice_t>(5000, {.problem = PROBLEM_NODRIVER})});
    field_wx = 520;
    // 250 ms catches the rows halfway; 0x7FFFFFFF ms is far beyond the end, where a row must stop
    // at its target and not overshoot.
    for (const uint32_t elapsed : {250u, 0x7FFFFFFFu}) {
        manager_animate(manager_cur, manager_cur->animstart + elapsed);
        const std::vector<int> positions = positions_from(FIXEDITEM_COUNT);
        // The search looks for a neighbour that is not lower down than the row before it, so
        // finding none proves that the positions rise strictly.
        CHECK(std::ranges::adjacent_find(positions, std::greater_equal()) == positions.end());
    }

    const int32_t last = FIXEDITEM_COUNT + 4999;
    const int top = drvitem_gety(&manager_cur->items[last]) - theme_number(DRVITEM_DIST_Y0);
    // At 65536 units to the pixel, 100,000 pixels no longer fit into 32 bits, so this makes sure
    // that the list is long enough to test the wider range. The point below is 5 pixels under the
    // top edge of the last box.
    CHECK(top > 100'000);
    CHECK(manager_hittest(manager_cur, 200, 305, top - 300).index == last);
}
