/*
 * Runs the device scan against the Windows registry and INF folder of the machine that executes
 * the tests. A test first writes its INFs, plugs in made-up devices and overwrites single registry
 * values, and only then scans, since the scan reads what is there at that moment. Results are
 * looked up by instance ID, because the machine's own devices turn up in the same state. The
 * fixture holds the devices, log and state that a test shares with the helpers.
 */
#include "inventory/devicescan.h"

#include "foundation/guard.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "inventory/device.h"
#include "inventory/snapshot.h"
#include "inventory/sysinfo.h"
#include "support/infs.h"
#include "support/logcapture.h"
#include "support/realdevice.h"
#include "support/savedoptions.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <list>
#include <optional>

using namespace std::string_view_literals;

// The INFs have to lie in the real Windows folder, as the scan looks there for the bare file name
// that a driver key holds, such as "scantest.inf".
constexpr wchar_t INSTALLED_INF[] = L"C:\\windows\\inf\\scantest.inf";
constexpr wchar_t OTHER_INSTALLED_INF[] = L"C:\\windows\\inf\\scanother.inf";

struct scanfixture_t {
    // The body runs before the members are destroyed, so the INFs go first and the devices after
    // them. Deleting a file that a test never wrote just fails, and the result is ignored.
    ~scanfixture_t()
    {
        DeleteFileW(INSTALLED_INF);
        DeleteFileW(OTHER_INSTALLED_INF);
    }

    workspace_t workspace;
    savedoptions_t options;
    logcapture_t log;
    // A list builds each device in place and never moves it when another one is added.
    std::list<realdevice_t> devices;
    teststate_t state;
};

// Returns a copy of the instance ID, the key by which set_property and the find helpers reach the
// device. If the device can't be added, REQUIRE ends the test here instead of letting a later
// lookup fail.
static std::wstring plug_in(scanfixture_t *fixture, const testdevice_t &device)
{
    REQUIRE(fixture->devices.emplace_back(device).added);
    return fixture->devices.back().instance;
}

// The system information comes first, then the devices. A test that has to change the state
// between the two steps calls them itself.
static void scan(state_t *state)
{
    state_getsysinfo_fast(state);
    state_scandevices(state);
}

// Compares without regard to case, as instance IDs are not case-sensitive. The result points into
// the state, so it must not outlive it. FAIL ends the test case by throwing, and the return behind
// it only satisfies the compiler.
static const device_t *find_device(const state_t *state, const std::wstring &instance)
{
    for (const device_t &device : state_devices(state))
        if (text_equal_nocase(state_gettext(state, device.InstanceId), instance))
            return &device;
    FAIL("the scan has missed ", text_narrow(instance));
    return nullptr;
}

static const driver_t *find_driver(const state_t *state, const std::wstring &instance)
{
    const driver_t *driver = state_getdriver(state, find_device(state, instance));
    REQUIRE(driver);
    return driver;
}

// Stores the bytes exactly as given, with no terminator added and no check against the type, so
// that a test can plant malformed values. A REG_SZ must therefore bring its own UTF-16 NUL. The
// device's key has to exist already, because RegOpenKeyExW doesn't create it.
static void set_property(const std::wstring &instance, const wchar_t *name, DWORD type,
                         std::string_view bytes)
{
    HKEY key = nullptr;
    const std::wstring path = L"SYSTEM\\CurrentControlSet\\Enum\\" + instance;
    REQUIRE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS);
    // Declared only once the key is open, and closes it even if the next REQUIRE throws.
    const scopeguard_t close([&] { RegCloseKey(key); });
    REQUIRE(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE *>(bytes.data()), bytes.size()) ==
            ERROR_SUCCESS);
}

TEST_CASE_FIXTURE(scanfixture_t, "the scan reads a device's IDs, properties and driver key")
{
    // At 5005 characters, this ID makes the scan read a value far longer than usual device IDs.
    const std::wstring long_id = L"SCAN\\" + std::wstring(5000, L'X');
    const std::wstring bare = plug_in(
        this, {.name = L"Bare", .hardwareids = {L"SCAN\\A", long_id}, .compatibleids = {L"SCAN\\ANY"}});
    const std::wstring driven = plug_in(this, {.name = L"Driven",
                                               .hardwareids = {L"SCAN\\B"},
                                               .driver = {{.version = {21, 6, 2006, 6, 1, 7600, 16385}}}});
    const std::wstring keyless = plug_in(this, {.name = L"Keyless"});
    // The sv suffix keeps the zero bytes, at which a plain C string would end. These four are 0x84
    // in little-endian order.
    set_property(bare, L"Capabilities", REG_DWORD, "\x84\0\0\0"sv);
    // The bytes spell "no" in UTF-16. No driver key of that name is made here, so the device must
    // end up with driver_index -1, just like one without a Driver value.
    set_property(keyless, L"Driver", REG_SZ, "n\0o\0\0\0"sv);
    scan(&state);

    const device_t *device = find_device(&state, bare);
    CHECK(state_gettext(&state, device->DeviceDesc) == L"Bare"sv);
    CHECK(state_getids(&state, device->HardwareID) == std::vector<std::wstring_view>{L"SCAN\\A", long_id});
    CHECK(state_getids(&state, device->CompatibleIDs) == std::vector{L"SCAN\\ANY"sv});
    CHECK(device->Capabilities == 0x84);
    // A property that the device doesn't have is stored as offset 0.
    CHECK(device->FriendlyName == 0);
    CHECK(device->driver_index == -1);
    CHECK(device_getclass(device).Data1 == 0x4d36e97e);
    CHECK(find_device(&state, keyless)->driver_index == -1);

    const driver_t *driver = find_driver(&state, driven);
    CHECK(state_gettext(&state, driver->ProviderName) == L"Example Devices"sv);
    CHECK(state_gettext(&state, driver->MatchingDeviceId) == L"SCAN\\B"sv);
    CHECK(state_gettext(&state, driver->InfSectionExt) == L".NT"sv);
    const version_t expected = {21, 6, 2006, 6, 1, 7600, 16385};
    CHECK(version_comparedate(&driver->version, &expected) == 0);
    CHECK(version_comparenum(&driver->version, &expected) == 0);
    // The last record must be a filled one too, not a blank left at the end of the table.
    CHECK(state_devices(&state).back().InstanceId != 0);
}

TEST_CASE_FIXTURE(scanfixture_t, "an installed driver is ranked against its own INF")
{
    write_file(INSTALLED_INF, testinf_text({.ids = {"SCAN\\A", "SCAN\\B", "SCAN\\ANY"},
                                            .featurescore = 0xE0,
                                            .catalogkey = "CatalogFile.NT"}));
    // The rank combines the ID's position in the INF line and in the device's own list. "scan\a"
    // is first in the INF and second on the device: 0x0001. "scan\b" is second in the INF and
    // first on the device: 0x1000 + 0x100 = 0x1100. "scan\any" is third in the INF and second
    // among the compatible IDs: 0x3000 + 0x200 + 1 = 0x3201. The twin repeats a row to show that a
    // second lookup in the same INF gives the same answer.
    const struct {
        const wchar_t *name;
        const wchar_t *matchingid;
        int32_t rank;
    } cases[] = {
        {L"First", L"scan\\a", 0x0001},
        {L"Second", L"scan\\b", 0x1100},
        {L"Compatible", L"scan\\any", 0x3201},
        {L"Twin of second", L"scan\\b", 0x1100},
    };
    for (const auto &test : cases)
        plug_in(this, {.name = test.name,
                       .hardwareids = {L"SCAN\\B", L"SCAN\\A"},
                       .compatibleids = {L"SCAN\\OTHER", L"SCAN\\ANY"},
                       .driver = {{.matchingid = test.matchingid, .inf = L"scantest.inf"}}});

    // doctest runs the test case once for each subcase with a new fixture, so the INF and the
    // devices are set up again every time.
    SUBCASE("by the position of its ID")
    {
        scan(&state);
        for (const auto &test : cases) {
            CAPTURE(text_narrow(test.name));
            // The instance ID follows from the name alone, so it needn't be kept from plug_in.
            const driver_t *driver = find_driver(&state, testdevice_instance({.name = test.name}));
            CHECK(driver->identifierscore == test.rank);
            CHECK(driver->featurescore == 0xE0);
            CHECK(driver->catalogbits == 16);
        }
    }
    SUBCASE("unless the run is fail-safe")
    {
        flags |= FLAG_FAILSAFE;
        scan(&state);
        const driver_t *driver = find_driver(&state, testdevice_instance({.name = L"Compatible"}));
        // The INF has no say here: only the place among the compatible IDs is left, 0x2000 + 1,
        // and neither featurescore nor catalog is taken from it.
        CHECK(driver->identifierscore == 0x2001);
        CHECK(driver->featurescore == 0);
        CHECK(driver->catalogbits == 0);
    }
}

TEST_CASE_FIXTURE(scanfixture_t,
                  "an installed driver is ranked by its own INF, whatever INFs were read before")
{
    // Both list the ID under the same install section; the first device is scanned before the second.
    write_file(INSTALLED_INF, testinf_text({.ids = {"SCAN\\SHARED"}, .catalogkey = "CatalogFile.NT"}));
    write_file(
        OTHER_INSTALLED_INF,
        testinf_text({.ids = {"SCAN\\OTHER", "SCAN\\SHARED"}, .featurescore = 0xE0, .catalogkey = ""}));
    const testdevice_t first = {
        .name = L"A first", .hardwareids = {L"SCAN\\SHARED"}, .driver = {{.inf = L"scantest.inf"}}};
    const testdevice_t second = {
        .name = L"B second", .hardwareids = {L"SCAN\\SHARED"}, .driver = {{.inf = L"scanother.inf"}}};
    const struct {
        const char *name;
        bool with_first;
    } cases[] = {
        {"alone", false},
        {"after a device whose INF has the ID first on its line", true},
    };
    for (const auto &test : cases) {
        CAPTURE(std::string(test.name));
        // Holds the first device only in the row that wants it. Each round also scans into a state
        // of its own, so nothing carries over through the fixture's state.
        std::optional<realdevice_t> other;
        if (test.with_first)
            REQUIRE(other.emplace(first).added);
        const realdevice_t device(second);
        REQUIRE(device.added);
        teststate_t scanned;
        scan(&scanned);
        const driver_t *driver = find_driver(&scanned, device.instance);
        // The ID is second in this INF, hence 0x1100. Results remembered by section and ID alone
        // would bring up rank 0 and catalogbits 16 from the first device's INF instead.
        CHECK(driver->identifierscore == 0x1100);
        CHECK(driver->featurescore == 0xE0);
        CHECK(driver->catalogbits == 0);
        if (test.with_first) {
            CHECK(find_driver(&scanned, other->instance)->identifierscore == 0);
            CHECK(find_driver(&scanned, other->instance)->catalogbits == 16);
        }
    }
}

TEST_CASE_FIXTURE(scanfixture_t, "a driver whose INF or section is gone is logged and counts as unsigned")
{
    write_file(INSTALLED_INF, testinf_text({.ids = {"SCAN\\A"}}));
    const std::wstring instances[] = {
        plug_in(this, {.name = L"No INF", .hardwareids = {L"SCAN\\A"}, .driver = {{.inf = L"gone.inf"}}}),
        plug_in(this, {.name = L"No section",
                       .hardwareids = {L"SCAN\\A"},
                       .driver = {{.inf = L"scantest.inf", .section = L"Gone"}}}),
    };
    scan(&state);

    for (const std::wstring &instance : instances) {
        // An ID that isn't found in an INF counts as position -1, which takes 0x100 off the base
        // of 0x1000 and leaves 0x0F00.
        CHECK(find_driver(&state, instance)->identifierscore == 0x1000 - 0x100);
        CHECK(find_driver(&state, instance)->catalogbits == 0);
    }
    const std::string lines = logcapture_take(&log);
    CHECK(contains(lines, "ERROR: Not found 'C:\\windows\\inf\\gone.inf'\n"));
    CHECK(contains(lines, "ERROR: not found 'Gone.NT'\n"));
}

TEST_CASE_FIXTURE(scanfixture_t,
                  "values of the wrong type or without an end are stored so that they can be read")
{
    const std::wstring instance = plug_in(this, {.hardwareids = {L"SCAN\\A"}, .driver = testdriver_t{}});
    // Each value breaks a different expectation: a list that stops after "B" without a NUL,
    // numbers where text belongs, an odd count of bytes, and a string of no bytes at all. The
    // numbers 0x7FFFFFF0 and -1 would point far outside the text if they were taken for offsets.
    set_property(instance, L"HardwareID", REG_BINARY, "A\0\0\0B\0"sv);
    set_property(instance, L"CompatibleIDs", REG_DWORD, "\xf0\xff\xff\x7f"sv);
    set_property(instance, L"Mfg", REG_BINARY, "M\0x"sv);
    set_property(instance, L"FriendlyName", REG_DWORD, "\xff\xff\xff\xff"sv);
    REQUIRE(realdevice_setdrivervalue(instance, L"DriverDesc", REG_BINARY, "D\0"sv));
    REQUIRE(realdevice_setdrivervalue(instance, L"ProviderName", REG_SZ, ""sv));
    REQUIRE(realdevice_setdrivervalue(instance, L"DriverDate", REG_DWORD, "\x01\x02\x03\x04"sv));
    REQUIRE(realdevice_setdrivervalue(instance, L"InfSectionExt", REG_BINARY, "x"sv));
    scan(&state);

    // Loading checks every offset and terminator.
    state_save(&state, L"scan.snp");
    teststate_t loaded;
    REQUIRE(state_load(&loaded, L"scan.snp"));

    // Whether the unfinished "B" is kept or dropped is left open; only the bound matters.
    CHECK(state_getids(&loaded, find_device(&loaded, instance)->HardwareID).size() <= 2);
    const driver_t *driver = find_driver(&loaded, instance);
    CHECK(wcslen(state_gettext(&loaded, driver->DriverDesc)) <= 1);
    CHECK(state_gettext(&loaded, driver->ProviderName) == L""sv);
    // This value was not tampered with and must come through beside the damaged ones.
    CHECK(state_gettext(&loaded, driver->InfPath) == L"example.inf"sv);
}

TEST_CASE_FIXTURE(scanfixture_t, "an AC adapter found by the scan makes a laptop")
{
    plug_in(this, {.hardwareids = {L"ACPI\\ACPI0003", L"*acpi0003"}});
    state_getsysinfo_fast(&state);
    // Sets an empty monitor list between the two steps that scan would run in one go, so that no
    // monitor has a part in the answer. is_laptop is read only after the devices are known.
    state.monitors = state_addmonitors(&state, {});
    state_scandevices(&state);
    CHECK(state.is_laptop);
}
