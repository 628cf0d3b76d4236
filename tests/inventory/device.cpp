/*
 * Checks, with no real hardware involved, how a device's status, the place of its matched ID and
 * the score of its installed driver are computed. Each test runs a table of inputs against exact
 * results. The status test fills a bare device_t, while the other two build a whole teststate_t,
 * because IDs and drivers are reached through the state.
 */
#include "inventory/device.h"

#include "support/computer.h"

#include <doctest/doctest.h>

TEST_CASE("a device's status is the gravest thing that Windows says about it")
{
    // configret outranks the rest: 37 gives DEVICE_NOTPRESENT in spite of problem 22. The problem
    // number counts only while status has bit 0x400, so 22 means DEVICE_DISABLED with 0x8408 but
    // DEVICE_RUNNING with 0x8.
    const struct {
        uint32_t configret, status, problem;
        devicestatus_t expected;
    } cases[] = {
        {13, 0x8, 0, DEVICE_NOTPRESENT},
        {37, 0x400, 22, DEVICE_NOTPRESENT},
        {0, 0x8408, 22, DEVICE_DISABLED},
        {0, 0x8408, 10, DEVICE_PROBLEM},
        {0, 0x8008, 0, DEVICE_DRIVERPROBLEM},
        {0, 0x8, 22, DEVICE_RUNNING},
        {5, 0, 0, DEVICE_STOPPED},
    };
    for (const auto &test : cases) {
        device_t device = {};
        device.configret = test.configret;
        device.status = test.status;
        device.problem = test.problem;
        CHECK(device_getstatus(&device) == test.expected);
    }
}

TEST_CASE("the ID that the driver matched is sought in the hardware IDs first")
{
    // Case is ignored, but the whole ID must match: "d" is not found in "DD". A miss has position
    // -1, and hardware stays true if there are no compatible IDs to search.
    const struct {
        const wchar_t *id;
        std::vector<std::wstring> compatibleids;
        idposition_t expected;
    } cases[] = {
        {L"b", {L"B"}, {true, 1}},
        {L"d", {L"C", L"D"}, {false, 1}},
        {L"d", {}, {true, -1}},
        {L"d", {L"DD"}, {false, -1}},
    };
    for (const auto &test : cases) {
        const teststate_t state({.devices = {{.hardwareids = {L"A", L"B"},
                                              .compatibleids = test.compatibleids,
                                              .driver = {{.matchingid = test.id}}}}});
        const idposition_t found = device_findmatchingid(state.devices, &state);
        CHECK(found.hardware == test.expected.hardware);
        CHECK(found.pos == test.expected.pos);
    }
}

TEST_CASE("an installed driver is scored by its signature, section, featurescore and rank")
{
    // On Windows 61 and 63 the featurescore fills bits 16 to 23: 0xE0 << 16 | 0x1100 = 0x00E01100,
    // with the signature and section in the top byte. On 51 and 52 it is left out, and the rest is
    // added to the rank: 0x8000 + 0x1100 = 0x9100.
    const struct {
        int windows, bits;
        int32_t catalogbits;
        const wchar_t *sectionext;
        uint32_t score;
    } cases[] = {
        {61, 64, 128, L"", 0x00E01100}, {61, 32, 128, L".NTx86", 0x80E01100}, {63, 64, 32, L"", 0xC0E01100},
        {51, 32, 32, L"", 0x1100},      {52, 64, 0, L".ntamd64", 0x9100},     {51, 32, 64, L"", 0xD100},
    };
    for (const auto &test : cases) {
        const testdriver_t driver = {.sectionext = test.sectionext,
                                     .catalogbits = test.catalogbits,
                                     .featurescore = 0xE0,
                                     .identifierscore = 0x1100};
        const teststate_t state(
            {.windows = test.windows, .bits = test.bits, .devices = {{.driver = driver}}});
        CHECK(score_installed(state.drivers, &state) == test.score);
    }
}
