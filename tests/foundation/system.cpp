/*
 * Checks the helpers around Windows itself: running programs, reading resources, closing handles,
 * changing flags from two threads and restricting the library search. That restriction holds for a
 * whole process, so the last case copies this test program into a workspace and runs each of the
 * two skipped cases in a process of its own, judging them by exit code.
 */
#include "foundation/system.h"

#include "foundation/options.h"
#include "foundation/resource.h"
#include "foundation/systemlibrary.h"
#include "foundation/text.h"
#include "foundation/thread.h"
#include "support/logcapture.h"
#include "support/savedoptions.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

TEST_CASE("waiting for a program gives its exit code, and never success for one that did not start")
{
    CHECK(run_command(system_path(L"cmd.exe"), L"/c exit 0", SW_HIDE, true) == 0);
    // 70000 does not fit in 16 bits, so a code cut to that width would show.
    CHECK(run_command(system_path(L"cmd.exe"), L"/c exit 70000", SW_HIDE, true) == 70000);
    CHECK(run_command(system_path(L"missing.exe"), L"", SW_HIDE, true) > 1);
}

TEST_CASE("a missing resource and a handle that cannot be closed are logged")
{
    logcapture_t capture;
    CHECK(!get_resource(202).empty());
    CHECK(get_resource(999).empty());
    // The number is 65738, whose low 16 bits are 202 again. It must not find the resource that
    // exists.
    CHECK(get_resource(0x10000 + 202).empty());
    closehandle_log(nullptr, L"function", L"variable");
    CHECK(logcapture_take(&capture) == "ERROR in get_resource(): failed FindResource(999)\n"
                                       "ERROR in get_resource(): failed FindResource(65738)\n"
                                       "ERROR in function(): failed CloseHandle(variable)\n");
}

struct flipper_t {
    uint32_t bit;
    int lost = 0;
};

static unsigned __stdcall flipper_run(void *argument)
{
    auto *flipper = static_cast<flipper_t *>(argument);
    for (int i = 0; i < 1'000'000; i++) {
        const bool on = i % 2 != 0;
        flags_set(flipper->bit, on);
        // The thread reads its own bit back at once. If flags_set were not atomic, the other
        // thread could store an old copy of the word over it.
        flipper->lost += ((flags & flipper->bit) != 0) != on;
    }
    return 0;
}

TEST_CASE("threads that change different flags lose no update")
{
    const savedoptions_t options;
    flags = 0;
    flipper_t ours = {FLAG_REINDEX};
    flipper_t theirs = {FLAG_AUTOINSTALL};
    HANDLE thread = thread_start(flipper_run, &theirs);
    flipper_run(&ours);
    // Both counts are read only after the join, when the other thread has finished writing. The
    // last round of each, 999999, is odd, so both flags end up set.
    thread_join(thread, L"test", L"thread");
    CHECK(ours.lost + theirs.lost == 0);
    CHECK(flags.load() == (FLAG_REINDEX | FLAG_AUTOINSTALL));
}

// The search cannot be narrowed for one case alone, so these run in a process of their own, which the case
// after them starts with a library beside it.
TEST_CASE("(alone) a library beside the program is loaded by its name" * doctest::skip())
{
    CHECK(LoadLibraryW(L"standin.dll") != nullptr);
}

TEST_CASE("(alone) with the search restricted, a library beside the program is not loaded by its name" *
          doctest::skip())
{
    systemlibrary_restrictsearch();
    CHECK(LoadLibraryW(L"standin.dll") == nullptr);
}

TEST_CASE("once the program restricts the search, a library that lies beside it is not loaded by its name")
{
    const workspace_t workspace;
    wchar_t self[MAX_PATH];
    REQUIRE(GetModuleFileNameW(nullptr, self, MAX_PATH) > 0);
    const std::wstring program = workspace.path + L"\\program\\test.exe";
    // Windows searches the folder of the running program, so the copy and the library have to lie
    // side by side.
    write_file(program, read_file(self));
    write_file(workspace.path + L"\\program\\standin.dll",
               read_file(built_path(L"tests/newdev32/newdev.dll")));
    // The first run proves that the library can be loaded at all; without it the second could
    // succeed for the wrong reason. The texts must match the beginnings of the two case names.
    for (const wchar_t *name : {L"a library beside", L"with the search restricted"}) {
        CAPTURE(text_narrow(name));
        CHECK(run_command(program, text_format(L"--no-skip -tc=\"(alone) %s*\"", name), SW_HIDE, true) == 0);
    }
}
