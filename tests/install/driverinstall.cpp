#include "install/driverinstall.h"

#include "foundation/options.h"
#include "foundation/resource.h"
#include "foundation/text.h"
#include "support/fakenewdev.h"
#include "support/logcapture.h"
#include "support/savedoptions.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

constexpr uint32_t NO_SUCH_DEVICE = 0xE000020B;

struct driverbed_t {
    driverbed_t()
    {
        fakenewdev_begin();
        write_file(L"a.inf", "the INF");
    }

    workspace_t workspace;
    savedoptions_t options;
    logcapture_t log;
};

TEST_CASE_FIXTURE(driverbed_t, "only a success reads as one, whether the program or the helper made the call")
{
    const struct {
        newdevanswer_t answer;
        driverresult_t direct;
        driverresult_t helped;
    } cases[] = {
        {{true, ERROR_ACCESS_DENIED, false}, {1, false}, {1, false}},
        {{true, 0, true}, {1, true}, {1, true}},
        {{false, ERROR_ACCESS_DENIED, false}, {5, false}, {5, false}},
        {{false, NO_SUCH_DEVICE, false}, {NO_SUCH_DEVICE, false}, {NO_SUCH_DEVICE, false}},
        {{false, NO_SUCH_DEVICE, true}, {NO_SUCH_DEVICE, true}, {NO_SUCH_DEVICE, false}},
        {{false, 0, false}, {ERROR_GEN_FAILURE, false}, {ERROR_GEN_FAILURE, false}},
        {{false, 1, true}, {ERROR_GEN_FAILURE, true}, {RESULT_RESTART | ERROR_GEN_FAILURE, false}},
    };
    installedid = {.save = true, .file = L"installed.txt", .hwid = {}};
    workfolder_t folder = workfolder_at(L"run");
    int turn = 0;
    for (const auto &[answer, direct, helped] : cases) {
        INFO("case ", turn);
        fakenewdev_answer(32, turn * 2, answer);
        fakenewdev_answer(32, turn * 2 + 1, NEWDEV_IN_WOW64);
        fakenewdev_answer(64, turn, answer);
        for (const driverresult_t &expected : {direct, helped}) {
            const driverresult_t result = driver_install(text_format(L"ID_%d", turn), L"a.inf", &folder);
            CHECK(result.code == expected.code);
            CHECK(result.restart == expected.restart);
        }
        turn++;
    }
    workfolder_clean(&folder);
    CHECK(read_file(L"installed.txt") == "ID_0\r\nID_0\r\nID_1\r\nID_1\r\n");
}

TEST_CASE_FIXTURE(driverbed_t, "the helper gets the hardware ID as it is, and the INF by its full path")
{
    fakenewdev_answer(32, 0, NEWDEV_IN_WOW64);
    workfolder_t folder = workfolder_at(L"run");
    CHECK(driver_install(L"-*A\" \"B %TEMP%&C\\", L"a.inf", &folder).code == RESULT_INSTALLED);
    CHECK(fakenewdev_call(64, 0) == "-*A\" \"B %TEMP%&C\\|" + text_narrow(workspace.path) + "\\a.inf");
    CHECK(fakenewdev_inf(64, 0) == "the INF");
    workfolder_clean(&folder);
}

TEST_CASE_FIXTURE(driverbed_t, "a foreign install64.exe is replaced, or else not run; our own is reused")
{
    const std::string foreign = read_file(built_path(L"dist/kfw.exe"));
    write_file(L"run\\install64.exe", foreign);
    workfolder_t folder = workfolder_at(L"run");

    HANDLE pinned =
        CreateFileW(L"run\\install64.exe", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    fakenewdev_answer(32, 0, NEWDEV_IN_WOW64);
    CHECK(driver_install(L"ID", L"a.inf", &folder).code == ERROR_ACCESS_DENIED);
    CHECK(contains(logcapture_take(&log), "Failed to create 'run\\install64.exe'\n"));
    CloseHandle(pinned);

    CHECK(driver_install(L"ID", L"a.inf", &folder).code == RESULT_INSTALLED);
    CHECK(logcapture_take(&log) == "Dir: (run)\nCreated 'run\\install64.exe'\n");
    CHECK((read_file(L"run\\install64.exe") == bytes_totext(get_resource(RES_HELPER64))));

    CHECK(driver_install(L"ID", L"a.inf", &folder).code == RESULT_INSTALLED);
    CHECK(logcapture_take(&log).empty());
    workfolder_clean(&folder);
}

struct installjob_t {
    workfolder_t *folder;
    driverresult_t result = {};
};

static DWORD WINAPI install_onthread(void *context)
{
    auto *job = static_cast<installjob_t *>(context);
    job->result = driver_install(L"ID", L"a.inf", job->folder);
    workfolder_clean(job->folder);
    return 0;
}

TEST_CASE_FIXTURE(driverbed_t, "the helper that was checked cannot be changed or moved away until it has run")
{
    fakenewdev_answer(32, 0, NEWDEV_IN_WOW64);
    fakenewdev_hold(64, 0, true);
    workfolder_t folder = workfolder_at(L"run");
    installjob_t job = {&folder};
    HANDLE thread = CreateThread(nullptr, 0, install_onthread, &job, 0, nullptr);
    REQUIRE(wait_until([] { return !fakenewdev_call(64, 0).empty(); }));

    CHECK_FALSE(MoveFileW(L"run\\install64.exe", L"run\\moved.exe"));
    CHECK(CreateFileW(L"run\\install64.exe", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr) == INVALID_HANDLE_VALUE);
    fakenewdev_hold(64, 0, false);
    CHECK(WaitForSingleObject(thread, PROGRAM_DEADLINE_MS) == WAIT_OBJECT_0);
    CloseHandle(thread);
    CHECK(job.result.code == RESULT_INSTALLED);
}

TEST_CASE_FIXTURE(driverbed_t, "the helper fails without its two arguments")
{
    write_file(L"install64.exe", bytes_totext(get_resource(RES_HELPER64)));
    const outcome_t outcome = program_run({L"ID"}, {.executable = L"install64.exe"});
    CHECK(outcome.exitcode == ERROR_BAD_ARGUMENTS);
    CHECK(contains(outcome.output, "argc=2\nFinished 0,0,160(A0)\nERROR with :[160]'"));
}
