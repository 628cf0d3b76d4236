// The unattended cycle of the real program: how many passes it makes, and how it ends.

#include "foundation/text.h"
#include "support/fakenewdev.h"
#include "support/infs.h"
#include "support/logcapture.h"
#include "support/program.h"
#include "support/realdevice.h"
#include "support/window.h"
#include "support/workspace.h"
#include "ui/window.h"

#include <doctest/doctest.h>

constexpr uint32_t EXIT_FAILED = 0x80000000 + 0x10000;
constexpr uint32_t EXIT_REBOOT = 0x40000000;

static testdevice_t device_withid(const wchar_t *id)
{
    return {.name = id, .hardwareids = {text_format(L"EXAMPLE\\%s", id)}, .driver = testdriver_t{}};
}

static std::vector<std::wstring> unattended(const std::vector<std::wstring> &more)
{
    std::vector<std::wstring> arguments = {L"-autoinstall", L"-norestorepnt", L"-noslowsysinfo",
                                           L"-finish_cmd:md finished", L"-finishrb_cmd:md restart"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

static bool await_path(const wchar_t *path)
{
    return wait_until([=] { return path_exists(path); });
}

struct cyclefixture_t {
    cyclefixture_t()
    {
        REQUIRE((network.added && sound.added));
        copy_fixturepack(L"network.7z");
        copy_fixturepack(L"sound.7z");
    }

    workspace_t workspace;
    realdevice_t network{device_withid(L"NET_0001")};
    realdevice_t sound{device_withid(L"SOUND_0001")};
    launch_t launch = fakenewdev_launch();
};

TEST_CASE_FIXTURE(cyclefixture_t, "the window installs every best driver, runs the finish command and closes")
{
    const outcome_t outcome = program_run(unattended({L"-autoclose"}));

    CHECK(outcome.exitcode == 2);
    CHECK(contains(outcome.log, "Autoinstall rescan: 0 found"));
    CHECK(realdevice_getdrivervalue(network.instance, L"ExampleVersion") == L"2.1.0.0");
    CHECK(realdevice_getdrivervalue(sound.instance, L"ExampleVersion") == L"3.2.0.0");
    CHECK(await_path(L"finished"));
    CHECK(!path_exists(L"restart"));
}

TEST_CASE_FIXTURE(cyclefixture_t, "a driver that needs a restart leads to the user's command, which is kept")
{
    fakenewdev_answer(32, 1, {.restart = true});
    CHECK(program_run(unattended({L"-nogui"}), launch).exitcode == EXIT_REBOOT + 2);
    CHECK(await_path(L"restart"));
    CHECK(!path_exists(L"finished"));
    CHECK(contains(read_file(L"settings.cfg"), "md restart"));
}

TEST_CASE_FIXTURE(cyclefixture_t, "a run with nothing to install ends too")
{
    const outcome_t outcome = program_run(unattended({L"-nogui", L"-drp_dir:empty"}), launch);
    CHECK(outcome.exitcode == 0);
    CHECK(await_path(L"finished"));
}

TEST_CASE_FIXTURE(cyclefixture_t, "a device that appears during a pass gets its driver in the next")
{
    copy_fixturepack(L"system.7z");
    fakenewdev_answer(32, 0, {.installed = false, .error = ERROR_ACCESS_DENIED});
    fakenewdev_hold(32, 1, true);
    const program_t program(unattended({L"-nogui"}), launch);
    REQUIRE(await_path(L"newdev\\32-1.call"));
    CHECK(!window_find(program.id, CLASS_MAIN));

    const realdevice_t bridge(device_withid(L"BRIDGE_0001"));
    fakenewdev_hold(32, 1, false);

    // The driver that failed is neither tried again nor forgotten.
    CHECK(program_wait(&program) == EXIT_FAILED + 2);
    CHECK(contains(program_log(), "Autoinstall rescan: 1 found"));
    CHECK(fakenewdev_call(32, 2).starts_with("EXAMPLE\\BRIDGE_0001|"));
    CHECK(fakenewdev_call(32, 3).empty());
}

TEST_CASE_FIXTURE(cyclefixture_t, "a snapshot's temporary folder is not where its drivers are extracted")
{
    REQUIRE(testcomputer_savesnapshot({.devices = {device_withid(L"SOUND_0002")}}, L"other.snp"));
    CHECK(program_run(unattended({L"-nogui", L"-ls:other.snp"}), launch).exitcode == 1);
    CHECK(fakenewdev_call(32, 0).starts_with("EXAMPLE\\SOUND_0002|" + text_narrow(workspace.path) +
                                             "\\temp\\"));
    CHECK(await_path(L"finished"));
}

TEST_CASE("a driver is installed once, also when loose drivers come in while it is being installed")
{
    // Each comes before the driver being installed, whose entries are numbered anew.
    const struct {
        testinf_t arriving;
        std::vector<std::string> installed;
    } cases[] = {
        {{.ids = {"EXAMPLE\\CAM_0001"}, .folder = "cam\\"}, {"EXAMPLE\\SOUND_0001|", "EXAMPLE\\CAM_0001|"}},
        // A copy of it, which then ranks above the one installed.
        {{.ids = {"EXAMPLE\\SOUND_0001"}, .folder = "a_sound\\"}, {"EXAMPLE\\SOUND_0001|"}},
    };
    for (const auto &[arriving, installed] : cases) {
        CAPTURE(arriving.folder);
        const workspace_t workspace;
        const launch_t launch = fakenewdev_launch();
        write_loosedriver({.ids = {"EXAMPLE\\SOUND_0001"}, .folder = "sound\\"});
        REQUIRE(testcomputer_savesnapshot(
            {.devices = {device_withid(L"CAM_0001"), device_withid(L"SOUND_0001")}}, L"pc.snp"));
        fakenewdev_hold(32, 0, true);
        const program_t program(unattended({L"-nogui", L"-ls:pc.snp"}), launch);
        REQUIRE(await_path(L"newdev\\32-0.call"));
        write_loosedriver(arriving);
        fakenewdev_hold(32, 0, false);

        CHECK(program_wait(&program) == installed.size());
        for (size_t call = 0; call < installed.size(); call++)
            CHECK(fakenewdev_call(32, call).starts_with(installed[call]));
        CHECK(fakenewdev_call(32, installed.size()).empty());
    }
}
