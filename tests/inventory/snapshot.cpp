/*
 * Checks the snapshot format by building an image byte by byte, packing it into a file and loading
 * that. The sound image must load field by field and be saved again as the same bytes. The other
 * tests damage one place in the image or file and expect a refusal that leaves the earlier state
 * as it was. An image has a fixed part, a device table, a driver table and a text area, and
 * records refer to text by byte offsets into that area.
 */
#include "inventory/snapshot.h"

#include "foundation/options.h"
#include "inventory/device.h"
#include "support/computer.h"
#include "support/logcapture.h"
#include "support/savedoptions.h"
#include "support/workspace.h"

#include <Lzma86.h>
#include <doctest/doctest.h>

using namespace std::string_literals;
using namespace std::string_view_literals;

// The image is built from the numbers of the file format alone, so that it does not follow the records
// when they change.
constexpr size_t DEVICE_AT = 1128;
// Each table is preceded by eight bytes, its size and its count. One device of 80 bytes thus puts
// the driver at 1128 + 80 + 8 = 1216, and one driver of 72 bytes puts the text at 1296.
constexpr size_t DRIVER_AT = DEVICE_AT + 80 + 8;
constexpr size_t TEXT_AT = DRIVER_AT + 72 + 8;

// Overwrites words in place, in the byte order of the machine. The words must fit inside the
// image: at the end they would lengthen it, and beyond the end replace throws.
static void put(std::string *image, size_t at, std::initializer_list<int32_t> words)
{
    image->replace(at, 4 * words.size(), reinterpret_cast<const char *>(words.begin()), 4 * words.size());
}

// Adds no terminator; the caller appends one or writes it into the text.
static std::string wide(std::wstring_view text)
{
    return {reinterpret_cast<const char *>(text.data()), 2 * text.size()};
}

static std::string handbuilt_image()
{
    // The two extra bytes are an empty string at offset 0, which fields without a text can share.
    std::string image(TEXT_AT + 2, '\0');
    // Returns where the bytes begin, counted from TEXT_AT. "Maker" lands at 2, behind the empty
    // string, and takes 12 bytes with its NUL, so "Model" lands at 14.
    const auto add = [&](const std::string &bytes) {
        image += bytes;
        return static_cast<int32_t>(image.size() - bytes.size() - TEXT_AT);
    };
    const auto text = [&](const wchar_t *string) { return add(wide(string) + "\0\0"s); };

    put(&image, 0, {284, 6, 2, 9200, 2});
    image.replace(20, 6, wide(L"SP1"));
    put(&image, 276, {0x00000001, 0x00010100});
    // The offsets are right because a braced list is evaluated from left to right. These nine
    // words end at byte 320, where the reserved bytes start.
    put(&image, 284,
        {0x407, 1, text(L"Maker"), text(L"Model"), text(L"Product"), add("\x01\0\x13\0\x22\0"s),
         add("\x01\x09\x50\0\x10\x0e\0\0\xff\xff\xff\xff"s), text(L"D:\\Win\\inf\\"), text(L"D:\\Temp")});

    put(&image, DEVICE_AT - 8, {80, 1});
    put(&image, DEVICE_AT,
        {0, text(L"Adapter"), add(wide(L"A\\1\0A\\2\0\0"sv)), add(wide(L"C\\1\0\0"sv)), text(L"{key}\\0001"),
         text(L"Mfg"), text(L"Friendly"), 0x84, 0x20, text(L"A\\1\\0"), 0x400, 10, 0, 28, 0x4d36e972});

    put(&image, DRIVER_AT - 8, {72, 1});
    put(&image, DRIVER_AT,
        {text(L"Driver"), text(L"Provider"), text(L"6-21-2006"), text(L"1.2.3.4"), text(L"a\\2"),
         text(L"oem7.inf"), text(L"Install"), text(L".NT"), 21, 6, 2006, 1, 2, 3, 4, 8, 0xE0, 0x1101});

    // Written last, as the size of the text is known only now.
    put(&image, TEXT_AT - 8, {static_cast<int32_t>(image.size() - TEXT_AT), 0});
    return image;
}

// Puts the seven header bytes before the packed image. The level, dictionary size and filter must
// agree with those of state_save, or the comparisons of whole files fail even though the contents
// are the same.
static std::string snapshot_file(const std::string &image)
{
    std::string packed(image.size() + 100, '\0');
    size_t size = packed.size();
    REQUIRE(Lzma86_Encode(reinterpret_cast<Byte *>(packed.data()), &size,
                          reinterpret_cast<const Byte *>(image.data()), image.size(), 0, 1 << 23,
                          SZ_FILTER_AUTO) == SZ_OK);
    return "KZT\x01\x01\0\0"s + packed.substr(0, size);
}

struct snapshotfixture_t {
    workspace_t workspace;
    savedoptions_t options;
    logcapture_t log;
    // Differs from the hand-built image in version, maker and number of devices, so that
    // check_refused can tell whether a failed load has changed anything.
    teststate_t state{{.windows = 51, .maker = L"Before", .devices = {{}, {}}}};
};

static bool load(snapshotfixture_t *fixture, const std::string &file)
{
    write_file(L"a.snp", file);
    return state_load(&fixture->state, L"a.snp");
}

// The log is compared as a whole, so nothing else may have been logged since it was last taken.
static void check_refused(snapshotfixture_t *fixture, const std::string &file,
                          const std::string &reason = "invalid snapshot")
{
    CHECK_FALSE(load(fixture, file));
    CHECK(logcapture_take(&fixture->log) == "Loading state from 'a.snp'...FAILED(" + reason + ")\n");
    CHECK(fixture->state.platform.major == 5);
    CHECK(state_devices(&fixture->state).size() == 2);
    CHECK(state_gettext(&fixture->state, fixture->state.manuf) == L"Before"sv);
}

TEST_CASE_FIXTURE(snapshotfixture_t,
                  "a hand-built snapshot is read field by field and written back unchanged")
{
    const std::string file = snapshot_file(handbuilt_image());
    REQUIRE(load(this, file));
    const auto text = [&](int32_t offset) { return std::wstring(state_gettext(&state, offset)); };

    CHECK(state.platform.minor == 2);
    CHECK(state.platform.servicepack_major == 1);
    CHECK(state.platform.suitemask == 0x100);
    CHECK(state_getupdate(&state) == L"SP1"sv);
    CHECK(state.locale == 0x407);
    CHECK(state.architecture == 1);
    CHECK(text(state.manuf) + text(state.model) + text(state.product) + text(state.windir) +
              text(state.temp) ==
          L"MakerModelProductD:\\Win\\inf\\D:\\Temp");
    // The third and fourth pairs of battery bytes, 10 0E 00 00, are 0x0E10 = 3600; the monitor's
    // width is the last pair, 0x0022 = 34.
    CHECK(state_getbattery(&state).lifetime == 3600);
    CHECK(state_getmonitors(&state).at(0).width == 34);
    CHECK(state.is_laptop);

    REQUIRE(state_devices(&state).size() == 1);
    const device_t *device = state.devices;
    CHECK(device_getallids(device, &state) == std::vector{L"A\\1"sv, L"A\\2"sv, L"C\\1"sv});
    CHECK(text(device->DeviceDesc) + text(device->Driver) + text(device->Mfg) + text(device->FriendlyName) +
              text(device->InstanceId) ==
          L"Adapter{key}\\0001MfgFriendlyA\\1\\0");
    CHECK(device->Capabilities == 0x84);
    CHECK(device->problem == 10);
    CHECK(device_getclass(device).Data1 == 0x4d36e972);

    const driver_t *driver = state_getdriver(&state, device);
    CHECK(text(driver->ProviderName) + text(driver->MatchingDeviceId) + text(driver->InfPath) ==
          L"Providera\\2oem7.inf");
    CHECK(driver->version.month == 6);
    // 0xE0 << 16 | 0x1101, with nothing added for signature or section.
    CHECK(score_installed(driver, &state) == 0x00E01101);

    state_save(&state, L"b.snp");
    CHECK(read_file(L"b.snp") == file);
    CHECK(logcapture_take(&log) == "Loading state from 'a.snp'...OK\nSaving state in 'b.snp'...OK\n");
}

TEST_CASE_FIXTURE(snapshotfixture_t, "the reserved bytes of a snapshot are ignored, and written as zeros")
{
    std::string image = handbuilt_image();
    // These bytes fill the gap from 320 up to the device table's header at 1120.
    image.replace(320, 800, 800, 'x');
    REQUIRE(load(this, snapshot_file(image)));
    state_save(&state, L"b.snp");
    CHECK(read_file(L"b.snp") == snapshot_file(handbuilt_image()));
}

TEST_CASE_FIXTURE(snapshotfixture_t, "the emulation in force holds over a snapshot")
{
    // Must be set before loading. The file says architecture 1, but the emulated 32 bits turn it
    // into 0, while the build number still comes from the file.
    virtual_arch = 32;
    virtual_os_version = 51;
    REQUIRE(load(this, snapshot_file(handbuilt_image())));
    CHECK(state.architecture == 0);
    CHECK(target_version(state_target(&state)) == 51);
    CHECK(state.platform.build == 9200);
}

TEST_CASE_FIXTURE(snapshotfixture_t, "a missing, foreign, outdated or cut file is refused")
{
    const std::string file = snapshot_file(handbuilt_image());
    check_refused(this, "");
    // The version byte is wrong here as well, yet the reason is not "invalid version": the letters
    // are judged first.
    check_refused(this, "KZX\0\x01\0\0"s + file.substr(7));
    check_refused(this, "KZT\0\x01\0\0"s + file.substr(7), "invalid version");
    // 7 leaves the bare header and 15 cuts into the 14 bytes that precede the packed data; the
    // other two cut the data itself.
    for (const size_t length : {size_t{7}, size_t{15}, file.size() / 2, file.size() - 8})
        check_refused(this, file.substr(0, length));

    // The unpacked size stands behind the filter flag and the five bytes of properties.
    for (const int32_t announced : {0, 1143, 100'000, INT32_MAX, -1}) {
        std::string boastful = file;
        // Only the lower half of the 64-bit size is replaced. The real size is above 1296, so 0
        // and 1143 announce too little and the others too much.
        put(&boastful, 7 + 6, {announced});
        check_refused(this, boastful);
    }

    CHECK_FALSE(state_load(&state, L"none.snp"));
    CHECK(contains(logcapture_take(&log), "FAILED(No such file or directory)\n"));
}

TEST_CASE_FIXTURE(snapshotfixture_t, "a snapshot with an offset outside its text is refused")
{
    const std::string sound = handbuilt_image();
    // These are the fields that hold text offsets. In a device they run from 4 to 24, and the one
    // at 36 stands apart because plain numbers lie between; in a driver they are the first eight
    // words.
    std::vector<size_t> fields = {292, 296, 300, 304, 308, 312, 316, DEVICE_AT + 36};
    for (size_t at = 4; at <= 24; at += 4)
        fields.push_back(DEVICE_AT + at);
    for (size_t at = 0; at <= 28; at += 4)
        fields.push_back(DRIVER_AT + at);

    const auto size = static_cast<int32_t>(sound.size() - TEXT_AT);
    for (const size_t field : fields) {
        // The end of the text, its last byte with no room for a whole character, and a place
        // before its start.
        for (const int32_t offset : {size, size - 1, -2}) {
            CAPTURE(field);
            CAPTURE(offset);
            std::string image = sound;
            put(&image, field, {offset});
            check_refused(this, snapshot_file(image));
        }
    }
}

TEST_CASE_FIXTURE(snapshotfixture_t, "a snapshot whose tables or records overrun is refused")
{
    const std::string sound = handbuilt_image();
    const auto size = static_cast<int32_t>(sound.size() - TEXT_AT);
    const auto patched = [&](size_t at, std::initializer_list<int32_t> words) {
        std::string image = sound;
        put(&image, at, words);
        return image;
    };
    // Several rows rely on the text ending in ".NT" and one NUL, which is 8 bytes. At size - 8 a
    // list finds no second NUL, and a monitor count reads '.', that is 46, with 6 bytes left. The
    // count 0x10000001 times 80 is 80 again in 32 bits, so it would match the stated size if the
    // product wrapped. Index 1 is refused because the only driver has index 0.
    const std::pair<std::string, std::string> cases[] = {
        {"more devices than bytes", patched(DEVICE_AT - 8, {80, 2})},
        {"a negative table", patched(DEVICE_AT - 8, {-80, -1})},
        {"a count that wraps around", patched(DEVICE_AT - 8, {80, 0x10000001})},
        {"drivers past the end", patched(DRIVER_AT - 8, {72000, 1000})},
        {"text past the end", patched(TEXT_AT - 8, {size + 2})},
        {"no text", patched(TEXT_AT - 8, {0}).substr(0, TEXT_AT)},
        {"no tables", sound.substr(0, 1120)},
        {"a driver that is not there", patched(DEVICE_AT, {1})},
        {"a battery record cut short", patched(308, {size - 10})},
        {"more monitors than bytes", patched(304, {size - 8})},
        {"a list without its second NUL", patched(DEVICE_AT + 8, {size - 8})},
        {"a string without its NUL", sound.substr(0, sound.size() - 2) + "xx"},
        {"a service pack without its NUL", std::string(sound).replace(20, 256, 256, 'x')},
    };
    for (const auto &test : cases) {
        CAPTURE(test.first);
        check_refused(this, snapshot_file(test.second));
    }
}

TEST_CASE_FIXTURE(snapshotfixture_t, "a snapshot that cannot be written is an error, and leaves no file")
{
    // The first path is a folder with a file in it, and the second lies in a folder that doesn't
    // exist. Neither the folder nor its file may suffer from the failed save.
    write_file(L"folder.snp\\mine.txt", "mine");
    for (const wchar_t *path : {L"folder.snp", L"nowhere\\a.snp"}) {
        state_save(&state, path);
        const std::string lines = logcapture_take(&log);
        CHECK(contains(lines, "ERROR in state_save()"));
        CHECK_FALSE(contains(lines, "OK"));
    }
    // Nothing else may be left over, not even a partly written file under another name.
    CHECK(list_folder(L".") == std::vector{L"folder.snp"s});
    CHECK(read_file(L"folder.snp\\mine.txt") == "mine");

    // With this flag, state_save does nothing and logs nothing, even for a path that could be
    // written.
    flags |= FLAG_NOSNAPSHOT;
    state_save(&state, L"a.snp");
    CHECK_FALSE(path_exists(L"a.snp"));
    CHECK(logcapture_take(&log) == "");
}
