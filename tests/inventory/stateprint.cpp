/*
 * Fills a test state with known data, lets state_print write it to the captured log and compares
 * the text, trailing blanks included. The global verbose picks what is printed: the system
 * sections in the first case, the devices in the second. Each case sets it before calling
 * state_print and then collects the output through logcapture_take. Two of the three comparisons
 * cover the whole output, so a change to one label or space in the printer has to be repeated
 * here.
 */
#include "inventory/stateprint.h"

#include "foundation/log.h"
#include "support/computer.h"
#include "support/logcapture.h"
#include "support/savedoptions.h"

#include <doctest/doctest.h>

// doctest builds a new fixture for each case and destroys it after the body, so both members are
// alive while the body changes verbose and reads the log.
struct printfixture_t {
    savedoptions_t options;
    logcapture_t log;
};

TEST_CASE_FIXTURE(printfixture_t, "the log describes the system")
{
    // Sizes are given height first. 30 by 52 cm has a diagonal of 60.03 cm, or 23.6 inches, and a
    // ratio of 52 / 30 = 1.733, which counts as wide. 40 / 30 = 1.333 does not, and its line still
    // ends in the blank after the ratio.
    teststate_t state({.maker = L"Example Boards", .monitors = {{30, 52}, {30, 40}}});
    // The fields come in the order of SYSTEM_POWER_STATUS: AC offline, all flag bits, 80 percent,
    // a reserved byte, the seconds left and the full lifetime. 3659 seconds are 60.98 minutes but
    // print as 60, so the fraction is cut off. Flags of 255 list every named bit along with
    // unknown. A full lifetime of UINT32_MAX means that it is not known, and it gets no line.
    const battery_t battery = {0, 255, 80, 0, 3659, UINT32_MAX};
    state.battery = state_adddata(&state, &battery, sizeof battery);
    verbose = LOG_VERBOSE_SYSINFO;
    state_print(&state);
    CHECK(logcapture_take(&log) == "Windows\n"
                                   "  Version:     Windows 7 (6.1.0)\n"
                                   "  PlatformId:  2\n"
                                   "  Update:      \n"
                                   "  ServicePack: 0.0\n"
                                   "  SuiteMask:   0\n"
                                   "  ProductType: 1\n"
                                   "\nEnvironment\n"
                                   "  windir:      C:\\Windows\\inf\\\n"
                                   "  temp:        C:\\Temp\n"
                                   "\nMotherboard\n"
                                   "  Product:     \n"
                                   "  Model:       \n"
                                   "  Manuf:       Example Boards\n"
                                   "\nBattery\n"
                                   "  AC_Status:   Offline\n"
                                   "  Flags:       255[high][low][critical][charging][no battery][unknown]\n"
                                   "  Charged:      80\n"
                                   "  LifeTime:     60 mins\n"
                                   "\nMonitors\n"
                                   "  30cmx52cm (23.6in)\t1.733 wide\n"
                                   "  30cmx40cm (19.7in)\t1.333 \n"
                                   "\nMisc\n"
                                   "  Type:        Desktop\n"
                                   "  Locale:      409\n"
                                   "  CPU_Arch:    64-bit\n"
                                   "\n");

    // 276 bytes is the size of OSVERSIONINFOW, which lacks the service pack, suite and product
    // fields that OSVERSIONINFOEXW adds. The printer must then leave those three lines out, so
    // that Environment follows Update directly. The minor version is still the 1 of Windows 7, and
    // 10.1 has no name, hence Unknown OS.
    state.platform.size = 276;
    state.platform.major = 10;
    state_print(&state);
    const std::string plain = logcapture_take(&log);
    CHECK(contains(plain, "Unknown OS (10.1.0)\n  PlatformId:  2\n  Update:      \n\nEnvironment\n"));
}

TEST_CASE_FIXTURE(printfixture_t, "the log describes each device with its driver and its IDs")
{
    // The first device has IDs and a driver, the second has neither, so both forms of the driver
    // and ID sections are printed. The %s in the second name must come out unchanged, which it
    // would not if the name served as a format string. The identifier score 0x2a shows up in the
    // low bits of 00FF002A and again alone as 002a.
    const teststate_t state({.devices = {{.name = L"Card",
                                          .hardwareids = {L"A\\1", L"A\\2"},
                                          .compatibleids = {L"C\\1"},
                                          .driver = {{.identifierscore = 0x2a}}},
                                         {.name = L"100%s bare", .problem = PROBLEM_NODRIVER}}});
    verbose = LOG_VERBOSE_DEVICES;
    state_print(&state);
    CHECK(logcapture_take(&log) == "DeviceInfo\n"
                                   "  Name:         Card\n"
                                   "  Status:       Driver is running\n"
                                   "  Manufacturer: \n"
                                   "  HWID_reg      {class}\\ROOT\\CARD\\0000\n"
                                   "  Class:        \n"
                                   "  Location:     \n"
                                   "  ConfigFlags:  0\n"
                                   "  Capabilities: 0\n"
                                   "DriverInfo\n"
                                   "  Name:     Card\n"
                                   "  Provider: Example Devices\n"
                                   "  Date:     3/1/2010\n"
                                   "  Version:  1.0.0.0\n"
                                   "  HWID:     A\\1\n"
                                   "  inf:      C:\\Windows\\inf\\example.inf,Install.NT\n"
                                   "  Score:    00FF002A 002a\n"
                                   "HardwareID\n  A\\1\n  A\\2\n"
                                   "CompatibleID\n  C\\1\n"
                                   "\n\n"
                                   "DeviceInfo\n"
                                   "  Name:         100%s bare\n"
                                   "  Status:       The device has the following problem: 28\n"
                                   "  Manufacturer: \n"
                                   "  HWID_reg      \n"
                                   "  Class:        \n"
                                   "  Location:     \n"
                                   "  ConfigFlags:  0\n"
                                   "  Capabilities: 0\n"
                                   "DriverInfo\n"
                                   "  NoDriver\n"
                                   "NoID\n"
                                   "\n\n");
}
