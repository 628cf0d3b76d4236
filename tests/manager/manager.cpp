/*
 * Checks the list that the manager makes from the matcher's devices. A deliberately plain exchange
 * sort predicts the device order, and manager_sortdevices must reproduce it on random input. The
 * second case fills a whole manager, reads its device rows back as one string, and looks at a
 * fixed row that was set before.
 */
#include "manager/manager.h"

#include "foundation/text.h"
#include "support/world.h"

#include <doctest/doctest.h>

#include <numeric>
#include <random>

// The order is defined by these very exchanges, ties included.
static std::vector<int32_t> exchange_sort(const matcher_t *matcher)
{
    const auto name = [&](int32_t device) {
        return hwidmatch_getpackname(&matcher->hwids[matcher->devices[device].start]);
    };
    const auto before = [&](int32_t k, int32_t p) {
        // The comparison is strict, so equal names do not swap. A device without candidates never
        // moves forward, and the count is tested first so that no archive name is read for one.
        return matcher->devices[k].count && (!matcher->devices[p].count || wcscmp(name(p), name(k)) > 0);
    };
    std::vector<int32_t> order(matcher_devices(matcher).size());
    std::iota(order.begin(), order.end(), 0);
    for (size_t p = 0; p < order.size(); p++)
        for (size_t k = p + 1; k < order.size(); k++)
            if (before(order[k], order[p]))
                std::swap(order[p], order[k]);
    return order;
}

TEST_CASE("devices are listed as an exchange sort by archive name leaves them")
{
    const wchar_t *names[] = {L"b.7z", L"a.7z", L"B.7z", L"a.7z", L"ab.7z", L"\u00e9.7z", L"z.7z", L"_.7z"};
    std::mt19937 random(1);
    for (int round = 0; round < 300; round++) {
        std::vector<testpack_t> packs;
        for (size_t i = 0; i <= round % std::size(names); i++)
            packs.push_back({names[i], {{{text_format("X\\%d", i)}}}});
        testcomputer_t computer;
        // With n archives the IDs run from 0 to n, and no archive offers n, so devices without
        // candidates are mixed in.
        for (size_t left = random() % 60; left > 0; left--)
            computer.devices.push_back(
                {.hardwareids = {text_format(L"X\\%d", random() % (packs.size() + 1))}});

        CAPTURE(round);
        const testbundle_t bundle(computer, packs);
        REQUIRE(manager_sortdevices(&bundle.matcher) == exchange_sort(&bundle.matcher));
    }
}

TEST_CASE("each device is a group of rows, led by its best candidate, behind fixed rows that stay")
{
    const world_t world({.devices = {{L"Unknown"}, {L"Sound", {L"X\\SOUND"}}, {L"Net", {L"X\\NET"}}}},
                        {{L"sound.7z", {{{"X\\SOUND"}}}},
                         {L"net.7z", {{{"X\\NET"}, "worse"}, {.ids = {"X\\NET"}, .featurescore = 0}}}});
    // Set before manager_populate, to show that filling the device rows leaves this row's text and
    // progress alone.
    manager_setitemtext(manager_cur, FIXEDITEM_INDEXING, std::wstring(2000, L'x'), 250);
    manager_populate(manager_cur);

    std::wstring rows;
    for (const drvitem_t &row : manager_devicerows(manager_cur)) {
        rows += text_format(
            L"%s %d%s %S;", state_gettext(&world.bundle.state, row.devicematch->device->DeviceDesc),
            row.group, row.first ? L"*" : L"", row.hwidmatch ? hwidmatch_getdesc(row.hwidmatch) : "-");
        CHECK(row.visible == 0);
    }
    // Devices follow archive names, net.7z before sound.7z, and the one without candidates comes
    // last. The featurescore of 0 puts "Example driver" ahead of "worse".
    CHECK(text_narrow(rows) == "Net 11* Example driver;Net 11 worse;Sound 12* Example driver;Unknown 13* -;");
    CHECK(manager_cur->items[FIXEDITEM_INDEXING].visible == 1);
    CHECK(manager_cur->items[FIXEDITEM_INDEXING].progress == 250);
    CHECK(manager_cur->text[FIXEDITEM_INDEXING] == std::wstring(1023, L'x'));
}
