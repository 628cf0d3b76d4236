// What the interface is willing to start.

#include "ui/launch.h"

#include "foundation/options.h"
#include "foundation/system.h"
#include "support/savedoptions.h"
#include "support/workspace.h"
#include "ui/autoinstall.h"

#include <doctest/doctest.h>

TEST_CASE("only an existing INF file counts as a driver's INF")
{
    const workspace_t workspace;
    for (const wchar_t *path : {L"oem1.INF", L"run.exe", L"oem1.inf.bat", L"folder.inf\\file"})
        write_file(path, "");

    CHECK(path_isinf(L"oem1.INF"));
    for (const wchar_t *path :
         {L"", L"run.exe", L"oem1.inf.bat", L"folder.inf", L"oem2.inf", L"run.exe oem1.inf", L"*.inf"})
        CHECK_MESSAGE(!path_isinf(path), std::wstring(path));
}

TEST_CASE("nothing in an ID can leave the query of the search address")
{
    CHECK(url_escape(L"PCI\\VEN_8086&DEV_1234") == L"PCI%5CVEN_8086%26DEV_1234");
    CHECK(url_escape(L"a-z.0~\" -k #%+\u00E9\u20AC") == L"a-z.0~%22%20-k%20%23%25%2B%C3%A9%E2%82%AC");
    CHECK(url_escape(L"").empty());
}

TEST_CASE("after a driver that needs a restart, the user's command runs, or else the ticked restart")
{
    const savedoptions_t options;
    const std::wstring shutdown = system_path(L"Shutdown.exe") + L"|-r -t 15";
    const std::wstring cmd = system_path(L"cmd.exe") + L"| /c ";
    const struct {
        bool needed;
        bool wanted;
        const wchar_t *finish;
        const wchar_t *finish_restart;
        std::wstring chosen;
    } cases[] = {
        {true, false, L"", L"", L"|"},
        {true, true, L"", L"", shutdown},
        {true, true, L"done", L"mine", cmd + L"mine"},
        {true, false, L"done", L"mine", cmd + L"mine"},
        {false, true, L"done", L"mine", cmd + L"done"},
        {false, false, L"done", L"", cmd + L"done"},
        {false, true, L"", L"mine", L"|"},
    };
    for (const auto &[needed, wanted, finish, finish_restart, chosen] : cases) {
        CAPTURE(needed);
        CAPTURE(wanted);
        finish_cmd = finish;
        finishrb_cmd = finish_restart;
        reboot_needed = needed;
        reboot_wanted = wanted;
        const finishcommand_t command = autoinstall_finishcommand();
        CHECK(command.program + L"|" + command.parameters == chosen);
        // It is saved in the settings, and must be there for the next run.
        CHECK(finishrb_cmd == finish_restart);
    }
}
