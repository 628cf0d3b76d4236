// Sets the stage for scripts/run: registers a dozen made-up devices in the Wine prefix, and writes the
// drivers that the fixture packs lack into "sources", one folder for each pack. Running it again starts
// afresh.
#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/log.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "support/infs.h"
#include "support/realdevice.h"

#include <algorithm>

// The display adapters carry this as their compatible ID, and their installed driver matches by
// it.
constexpr wchar_t STANDARD_VGA[] = L"PCI\\CC_0300";

/// An installed driver from the first day of that month. Its INF is written along with the device.
static testdriver_t installed(int month, int year, const std::wstring &matchingid = {})
{
    return {.matchingid = matchingid, .version = {1, month, year, 1, 0, 0, 0}};
}

static testdriver_t installed_on(int day, int month, int year)
{
    testdriver_t driver = installed(month, year);
    driver.version.day = day;
    return driver;
}

// The devices are chosen against demo_packs: some have newer drivers there, some have several to
// choose from, and some, such as EXAMPLE\GRAPHICS_0099, are not named there at all.
static std::vector<testdevice_t> demo_devices()
{
    const auto device = [](const wchar_t *name, const wchar_t *id, const testdriver_t &driver) {
        return testdevice_t{.name = name, .hardwareids = {id}, .driver = driver};
    };
    // Wine keeps no problem numbers. The other way to lack a driver is to run on the standard VGA one.
    const auto display = [&](const wchar_t *name, const wchar_t *id) {
        // The driver matches the general ID and not the adapter's own, so an INF that names
        // EXAMPLE\GRAPHICS_0001 is the closer match.
        testdevice_t adapter = device(name, id, installed(6, 2006, STANDARD_VGA));
        adapter.compatibleids = {STANDARD_VGA};
        return adapter;
    };
    // The same arrangement for a disk controller: the installed driver matches EXAMPLE\DISK, while
    // the peripherals pack has an INF for EXAMPLE\DISK_0001.
    testdevice_t storage =
        device(L"Standard Disk Controller", L"EXAMPLE\\DISK_0001", installed(6, 2006, L"EXAMPLE\\DISK"));
    storage.compatibleids = {L"EXAMPLE\\DISK"};

    return {
        display(L"Standard VGA Graphics Adapter", L"EXAMPLE\\GRAPHICS_0001"),
        display(L"Second VGA Graphics Adapter", L"EXAMPLE\\GRAPHICS_0099"),
        storage,
        device(L"Network Adapter", L"EXAMPLE\\NET_0001", installed_on(10, 2, 2009)),
        device(L"Wireless Adapter", L"EXAMPLE\\WIRELESS_0001", installed(3, 2010)),
        device(L"Speakers", L"EXAMPLE\\SOUND_0001", installed(5, 2008)),
        device(L"Headphones", L"EXAMPLE\\SOUND_0002", installed_on(20, 9, 2011)),
        device(L"System Bridge", L"EXAMPLE\\BRIDGE_0001", installed_on(5, 1, 2013)),
        device(L"Card Reader", L"EXAMPLE\\READER_0001", installed(4, 2012)),
        device(L"Camera", L"EXAMPLE\\CAMERA_0001", installed(8, 2009)),
        device(L"Touchpad", L"EXAMPLE\\TOUCHPAD_0001", installed(8, 2009)),
        device(L"Fingerprint Sensor", L"EXAMPLE\\SENSOR_0001", installed(8, 2009)),
    };
}

static std::vector<testpack_t> demo_packs()
{
    const auto inf = [](const char *description, const char *id, const char *folder, const char *date,
                        const char *version) {
        // The name of the INF is not set here, so all of them share the default, and the INFs of
        // one pack need different folders to keep from overwriting each other. Dates are written
        // month first.
        return testinf_t{.ids = {id},
                         .description = description,
                         .folder = folder,
                         .date = date,
                         .version = version,
                         .decorations = {"NTx86", "NTamd64"}};
    };
    return {
        {L"graphics",
         {inf("Example Graphics 400", "EXAMPLE\\GRAPHICS_0001", "graphics\\9\\", "08/12/2013", "9.18.0.0"),
          inf("Example Graphics 400", "EXAMPLE\\GRAPHICS_0001", "graphics\\8\\", "03/02/2012", "8.17.0.0"),
          inf("Example Graphics Series", "EXAMPLE\\GRAPHICS_0001", "graphics\\7\\", "10/21/2010",
              "7.15.0.0")}},
        {L"peripherals",
         {inf("Example Disk Controller", "EXAMPLE\\DISK_0001", "disk\\", "11/19/2012", "11.7.0.0"),
          inf("Example Wireless Adapter", "EXAMPLE\\WIRELESS_0001", "wireless\\15\\", "04/18/2013",
              "15.6.1.0"),
          inf("Example Wireless Adapter", "EXAMPLE\\WIRELESS_0001", "wireless\\14\\", "12/01/2011",
              "14.3.0.0"),
          inf("Example Camera", "EXAMPLE\\CAMERA_0001", "camera\\", "07/07/2012", "5.8.0.0"),
          inf("Example Touchpad", "EXAMPLE\\TOUCHPAD_0001", "Touchpad_Mouse\\Acer_nb\\", "01/15/2013",
              "16.3.0.0")}},
    };
}

// The folders have to exist before the file can be written. An existing file is replaced, which
// lets the program run again.
static bool demo_write(const std::wstring &path, std::string_view content)
{
    mkdir_r(path_parent(path));
    return file_replace(path, {bytes_fromtext(content)});
}

// Stops at the first file that cannot be written and returns false.
static bool demo_writepack(const testpack_t &pack)
{
    return std::ranges::all_of(pack.infs, [&](const testinf_t &inf) {
        const std::wstring folder = path_join(L"sources\\" + pack.name, text_widen(inf.folder));
        // The catalogue goes beside its INF, under the name that testinf_catalogname gives for
        // that INF.
        return demo_write(folder + text_widen(inf.name), testinf_text(inf)) &&
               demo_write(folder + text_widen(testinf_catalogname(inf)), catalog_bytes(inf.osattr));
    });
}

/// The scan ranks an installed driver against its INF in the Windows folder, so each gets one.
static bool demo_adddevice(testdevice_t device, int number)
{
    // The number keeps the names apart in the one folder that they share: demo1.inf to demo12.inf.
    device.driver->inf = text_format(L"demo%d.inf", number);
    const testinf_t inf = {.ids = {text_narrow(testdevice_matchingid(device))}};
    // The INF comes first, so a device is not registered when its INF could not be written.
    return demo_write(system_getenv(L"windir") + L"\\inf\\" + device.driver->inf, testinf_text(inf)) &&
           realdevice_add(device);
}

int main()
{
    int number = 0;
    // The packs are written before any device is touched, and the first failure ends the whole
    // run. `number` grows before each use, so the first device gets 1.
    if (std::ranges::all_of(demo_packs(), demo_writepack) &&
        std::ranges::all_of(demo_devices(),
                            [&](const testdevice_t &device) { return demo_adddevice(device, ++number); }))
        return 0;
    console_print("The demonstration could not be set up (error %d).\n", GetLastError());
    return 1;
}
