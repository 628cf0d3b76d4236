/*
 * Checks which changes in a folder reach the callback and which are only logged. Each case starts
 * with a running monitor from watch_t, makes a change and mostly polls watch_sees for a log line,
 * which begins with a plus if the callback was told and a minus if not. The callback captures
 * nothing, so it records into the static set.
 */
#include "foundation/monitor.h"

#include "foundation/file.h"
#include "support/logcapture.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <set>
#include <utility>

using change_t = std::pair<std::wstring, int>;

static std::set<change_t> notified;

/// A monitor on the folder "watched", which holds "old.txt".
struct watch_t {
    watch_t()
    {
        write_file(L"watched\\old.txt", "old");
        notified.clear();
        monitor = monitor_start(L"watched", MONITOR_NAMES_AND_WRITES, true,
                                [](const wchar_t *name, int action, int) { notified.emplace(name, action); });
        REQUIRE(monitor);
    }
    // This body runs before the members are destroyed, so the monitor stops while the workspace
    // and the capture still exist.
    ~watch_t() { monitor_stop(monitor); }

    workspace_t workspace;
    logcapture_t capture;
    std::string logged;
    monitor_t *monitor;
};

static bool watch_sees(watch_t *watch, std::string_view logged)
{
    return wait_until([&] {
        // Only an alertable wait runs the completion routines queued for this thread.
        SleepEx(0, TRUE);
        return contains(watch->logged += logcapture_take(&watch->capture), logged);
    });
}

TEST_CASE_FIXTURE(watch_t, "a file is notified once it has been written, and again when it is deleted")
{
    write_file(L"watched\\new.txt", "12345");
    REQUIRE(watch_sees(this, "+MONITOR: a:3,m:2,e:00,        5,'watched\\new.txt'\n"));
    DeleteFileW(L"watched\\new.txt");
    REQUIRE(watch_sees(this, "+MONITOR: a:2,m:0,e:02,       -1,'watched\\new.txt'\n"));
    CHECK(notified ==
          std::set<change_t>{{L"new.txt", FILE_ACTION_MODIFIED}, {L"new.txt", FILE_ACTION_REMOVED}});
}

TEST_CASE_FIXTURE(watch_t, "a renamed file and one that is still being written are only logged")
{
    MoveFileW(L"watched\\old.txt", L"watched\\renamed.txt");
    CHECK(watch_sees(this, "-MONITOR: a:5,m:2,e:00,        3,'watched\\renamed.txt'\n"));

    const file_t file = file_open(L"watched\\open.txt", L"wb");
    std::fputs("half", file.get());
    // The text reaches the file while the handle stays open.
    std::fflush(file.get());
    CHECK(watch_sees(this, "-MONITOR: a:3,m:1,"));
    CHECK(notified.empty());
}

TEST_CASE_FIXTURE(watch_t, "a stopped monitor notifies nothing, not even changes that were waiting")
{
    DeleteFileW(L"watched\\old.txt");
    // The destructor then passes null to monitor_stop, which has to accept it.
    monitor_stop(std::exchange(monitor, nullptr));
    SleepEx(0, TRUE);
    CHECK(notified.empty());
    CHECK(monitor_start(L"missing", MONITOR_NAMES_AND_WRITES, true, nullptr) == nullptr);
}
