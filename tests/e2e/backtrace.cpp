#include "support/logcapture.h"
#include "support/program.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

TEST_CASE("the optional library is loaded from the program's own folder, and from nowhere else")
{
    const workspace_t workspace;
    const std::string library = read_file(built_path(L"tests/backtrace.dll"));
    write_file(L"own\\kfw.exe", read_file(built_path(L"dist/kfw.exe")));
    const auto loads_library = [&] {
        const outcome_t outcome = program_run(
            {L"-nogui", L"-noslowsysinfo"},
            {.environment = {{L"PATH", workspace.path + L"\\path"}}, .executable = L"own\\kfw.exe"});
        CHECK(outcome.exitcode == 0);
        return contains(outcome.output, "The library is loaded.");
    };

    write_file(L"backtrace.dll", library);
    write_file(L"path\\backtrace.dll", library);
    CHECK_FALSE(loads_library());
    write_file(L"own\\backtrace.dll", library);
    CHECK(loads_library());
}
