/*
 * Checks how the description of a computer is obtained: whether it is taken for a laptop, what
 * size an EDID yields, and what the fast and slow queries of the running Windows return. The
 * laptop and EDID cases work on made-up data, while the others read the real machine and so need a
 * 64-bit system whose motherboard names a manufacturer.
 */
#include "inventory/sysinfo.h"

#include "foundation/options.h"
#include "foundation/system.h"
#include "inventory/display.h"
#include "support/computer.h"
#include "support/savedoptions.h"

#include <doctest/doctest.h>

#include <algorithm>

TEST_CASE("the battery, the AC adapter and the smallest monitor decide what a laptop is")
{
    // Height and width in cm. The limit lies between wide18 at 18.5 inches and wide19 at 19.4, yet
    // narrow17 at 17.4 inches fails because its ratio is only 1.30. Where both 17s are present,
    // wide17 is the smaller with 17.15 inches and decides in either order.
    constexpr monitorsize_t wide15 = {19, 34}, wide17 = {23, 37}, narrow17 = {27, 35};
    constexpr monitorsize_t wide18 = {23, 41}, wide19 = {24, 43}, wide22 = {30, 48};
    const testdevice_t adapter = {.hardwareids = {L"ACPI\\ACPI0003", L"*acpi0003"}};
    const struct {
        testcomputer_t computer;
        bool laptop;
    } cases[] = {
        {{.monitors = {wide15}}, false},
        {{.monitors = {wide15}, .devices = {{}, adapter}}, true},
        {{.devices = {{.compatibleids = {L"*ACPI0003"}}}}, false},
        {{.battery = true}, true},
        {{.battery = true, .monitors = {wide18}}, true},
        {{.battery = true, .monitors = {wide19}}, false},
        {{.battery = true, .monitors = {narrow17}}, false},
        {{.battery = true, .monitors = {narrow17, wide17}}, true},
        {{.battery = true, .monitors = {wide17, narrow17}}, true},
        {{.battery = true, .monitors = {wide22, wide15, wide22}}, true},
        {{.battery = true, .monitors = {{200, 400}}}, false},
        {{.battery = true, .monitors = {{0, 0}}}, false},
    };
    for (const auto &test : cases) {
        CAPTURE(&test - cases);
        CHECK(teststate_t(test.computer).is_laptop == test.laptop);
    }
}

TEST_CASE("an EDID gives the size of its own model alone")
{
    // Bytes 8 and 9 pack three letters of five bits each, high byte first: 0x170D gives 5, 24 and
    // 13, or EXM. The model number is stored low byte first, so 6B 04 reads as 046B. Bytes 21 and
    // 22 hold the width and the height in cm; a block cut to 22 bytes lacks the height and must
    // yield no width either.
    uint8_t edid[128] = {};
    const uint8_t model[] = {0x17, 0x0D, 0x6B, 0x04};
    std::ranges::copy(model, edid + 8);
    edid[21] = 52;
    edid[22] = 30;
    CHECK(edid_getsize(edid, L"EXM046B").height == 30);
    CHECK(edid_getsize(edid, L"EXM046B").width == 52);
    CHECK(edid_getsize(edid, L"EXM6B04").width == 0);
    CHECK(edid_getsize(bytes_t(edid).first(22), L"EXM046B").width == 0);
}

TEST_CASE("the fast system information describes this Windows, or the one emulated")
{
    const savedoptions_t options;
    teststate_t state;
    state_getsysinfo_fast(&state);
    CHECK(state.platform.size == 284);
    CHECK(state.platform.major == LOBYTE(GetVersion()));
    CHECK(state.locale == GetUserDefaultLCID());
    CHECK(state.architecture == 1);
    CHECK(state_gettext(&state, state.windir) == system_getenv(L"windir") + L"\\inf\\");
    CHECK(state_gettext(&state, state.temp) == system_getenv(L"TEMP"));

    // A repeated query must not take more of the text heap, or the state would grow with every
    // refresh.
    const int32_t used = state.text_heap.used;
    virtual_arch = 32;
    virtual_os_version = 52;
    state_getsysinfo_fast(&state);
    CHECK(state.architecture == 0);
    CHECK(target_version(state_target(&state)) == 52);
    CHECK(state.text_heap.used == used);
}

TEST_CASE("the motherboard can be read at every load")
{
    for (int load = 0; load < 2; load++) {
        // A new state in each round keeps the first round's text from passing for the second's.
        teststate_t state;
        state_getsysinfo_slow(&state);
        CHECK(*state_gettext(&state, state.manuf) != L'\0');
    }
}
