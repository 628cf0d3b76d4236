// Installing without a user, from the scan to the exit code, on devices that really exist.

#include "foundation/folder.h"
#include "support/fakenewdev.h"
#include "support/logcapture.h"
#include "support/program.h"
#include "support/realdevice.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

static void copy_loosedriver(const std::wstring &fixture, const std::wstring &folder)
{
    for (const folderentry_t &entry : folder_list(fixture_path(fixture)))
        write_file(folder + L'\\' + entry.name, read_file(fixture_path(fixture + L'/' + entry.name)));
}

struct unattendedbed_t {
    unattendedbed_t() { REQUIRE((bridge.added && reader.added && sound.added)); }

    workspace_t workspace;
    realdevice_t bridge{{.name = L"Bridge", .hardwareids = {L"EXAMPLE\\BRIDGE_0001"}}};
    realdevice_t reader{{.name = L"Reader", .hardwareids = {L"EXAMPLE\\READER_0001"}}};
    realdevice_t sound{{.name = L"Sound", .hardwareids = {L"EXAMPLE\\SOUND_0001"}}};
    launch_t launch = {.environment = {{L"TEMP", workspace.path}}};
};

static std::wstring installed_version(const realdevice_t &device)
{
    return realdevice_getdrivervalue(device.instance, L"ExampleVersion");
}

TEST_CASE_FIXTURE(unattendedbed_t,
                  "-autoinstall installs from an archive and from loose files, and lists the IDs")
{
    copy_fixturepack(L"system.7z");
    copy_loosedriver(L"packs/sound/example/sound", L"drivers\\sound");
    const outcome_t outcome =
        program_run({L"-autoinstall", L"-nogui", L"-save-installed-id:ids\\list.txt"}, launch);

    CHECK(outcome.exitcode == 3);
    CHECK(installed_version(bridge) == L"4.0.1.0");
    CHECK(installed_version(reader) == L"1.5.0.0");
    CHECK(installed_version(sound) == L"3.2.0.0");
    CHECK(contains(outcome.log, "rt rest point{ "));
    CHECK(contains(outcome.log, "Autoinstall rescan: 0 found\n"));
    CHECK_FALSE(path_exists(L"QVR"));
    CHECK(program_run({L"-HWIDInstalled:EXAMPLE\\READER_0001=ids\\list.txt"}).exitcode == 1);
}

TEST_CASE_FIXTURE(unattendedbed_t,
                  "-PATH installs from that folder alone, without a restore point or saved settings")
{
    copy_fixturepack(L"system.7z");
    copy_loosedriver(L"packs/sound/example/sound", L"given");
    const outcome_t outcome = program_run({L"-PATH", L"given"}, launch);

    CHECK(outcome.exitcode == 1);
    CHECK(installed_version(sound) == L"3.2.0.0");
    CHECK(installed_version(bridge).empty());
    CHECK_FALSE(contains(outcome.log, "rt rest point{ "));
    CHECK_FALSE(path_exists(L"settings.cfg"));
    CHECK(path_exists(L"given\\exsound.inf"));
}

TEST_CASE_FIXTURE(unattendedbed_t, "a driver that fails is tried once, and shows in the exit code")
{
    copy_fixturepack(L"system.7z");
    launch = fakenewdev_launch();
    fakenewdev_answer(32, 0, {.installed = false, .error = ERROR_ACCESS_DENIED});
    CHECK(program_run({L"-autoinstall", L"-nogui", L"-norestorepnt"}, launch).exitcode == 0x10001);
    CHECK(fakenewdev_call(32, 2).empty());
}
