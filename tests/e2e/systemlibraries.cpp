// Libraries that the real program takes from the system folder alone, whatever lies beside it.

#include "foundation/system.h"
#include "foundation/text.h"
#include "support/fakenewdev.h"
#include "support/logcapture.h"
#include "support/program.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

TEST_CASE("newdev.dll comes from the system folder, for the program and its helper, never from beside them")
{
    const workspace_t workspace;
    const launch_t launch = fakenewdev_launch();
    // The helper is written to the extraction folder, temp\QVR.
    const struct {
        int bits;
        const wchar_t *beside;
    } cases[] = {
        {32, L"program\\newdev.dll"},
        {64, L"temp\\QVR\\newdev.dll"},
    };
    for (const auto &[bits, beside] : cases)
        write_file(beside, read_file(built_path(text_format(L"tests/newdev%d/newdev.dll", bits))));
    fakenewdev_answer(32, 0, NEWDEV_IN_WOW64);

    CHECK(program_run({L"-install", L"ID", L"a.inf"}, launch).exitcode == 1);
    for (const auto &[bits, beside] : cases) {
        INFO(bits, "-bit");
        CHECK(fakenewdev_loaded(bits) == text_narrow(system_path(L"newdev.dll")) + "\n");
    }
}

TEST_CASE("the archiver's mail switch takes Mapi32.dll from the system folder, never from beside the program")
{
    const workspace_t workspace;
    fakenewdev_begin();
    // Wine is to refuse its own Mapi32.dll here, so that nothing is mailed, and to take any other.
    program_overridelibrary(L"kfw-nomapi.exe", L"mapi32", L"native");
    write_file(L"program\\kfw-nomapi.exe", read_file(built_path(L"dist/kfw.exe")));
    write_file(L"program\\Mapi32.dll", read_file(built_path(L"tests/newdev32/newdev.dll")));
    write_file(L"file.txt", "");

    const outcome_t outcome = program_run({L"-7z", L"a", L"out.7z", L"file.txt", L"-seml"},
                                          {.executable = L"program\\kfw-nomapi.exe"});
    CHECK(contains(outcome.output, "cannot load Mapi32.dll"));
    CHECK(fakenewdev_loaded(32).empty());
}

TEST_CASE("a library that the system folder cannot give ends the run with its error code and its name")
{
    program_overridelibrary(L"kfw-nosetupapi.exe", L"setupapi", L"");
    // newdev.dll, which -install loads first, is there, but lacks setupapi.dll in turn.
    for (const std::vector<std::wstring> &arguments :
         {std::vector<std::wstring>{L"-nogui", L"-noslowsysinfo"}, {L"-install", L"ID", L"a.inf"}}) {
        INFO(text_narrow(arguments.front()));
        const workspace_t workspace;
        write_file(L"kfw-nosetupapi.exe", read_file(built_path(L"dist/kfw.exe")));
        const outcome_t outcome = program_run(arguments, {.executable = L"kfw-nosetupapi.exe"});
        const std::string told = outcome.log + outcome.output;
        CHECK(outcome.exitcode == ERROR_MOD_NOT_FOUND);
        CHECK_MESSAGE(contains(told, "ERROR with setupapi.dll:[126]"), told);
    }
}
