// A run that extracts every other folder of an archive, against 7-Zip's own program from the same compiler.

#include "bench/measure.h"
#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "install/install.h"
#include "manager/selection.h"
#include "support/program.h"
#include "support/workspace.h"
#include "support/world.h"

#include <doctest/doctest.h>
#include <io.h>

#include <filesystem>

constexpr int FOLDERS = 40;
constexpr int FILES_PER_FOLDER = 26;
constexpr int ROUNDS = 9;

static int count_files(const std::wstring &folder)
{
    int count = 0;
    folder_walk(folder, [&](const std::wstring &, const std::wstring &) { count++; });
    return count;
}

// Works on whatever list is current, so the world with the devices and the pack must exist before
// this runs. A failed REQUIRE throws, and the guard then still gives stdout back.
static void extract_all()
{
    // The archiver's own report would bury the figures.
    const int console = _dup(_fileno(stdout));
    const file_t nowhere = file_open(L"NUL", L"w");
    _dup2(_fileno(nowhere.get()), _fileno(stdout));
    // Declared after the NUL file, so it is destroyed first: stdout points at the console again
    // before that file closes.
    const scopeguard_t restore([&] {
        _dup2(console, _fileno(stdout));
        _close(console);
    });

    manager_selectall(manager_cur);
    set_rstpnt(manager_cur, false);
    REQUIRE(install_start(INSTALLMODE_EXTRACT, L"ours"));
    while (install_state == INSTALL_RUNNING)
        Sleep(5);
    install_shutdown();
}

TEST_CASE("extraction")
{
    const workspace_t workspace;
    const savedoptions_t options;
    verbose = 0;
    drp_dir = bench_input(L"extraction");

    testcomputer_t computer;
    testpack_t pack = {.name = L"pack.7z"};
    std::vector<std::wstring> command = {L"x", L"-y", drp_dir + L"\\pack.7z", L"-otheirs"};
    for (int i = 1; i < FOLDERS; i += 2) {
        const std::string id = text_format("TEST\\DEV_%d", i);
        const std::string folder = text_format("driver%d\\", i);
        computer.devices.push_back(
            {.name = text_widen(id), .hardwareids = {text_widen(id)}, .problem = PROBLEM_NODRIVER});
        pack.infs.push_back({.ids = {id}, .folder = folder, .name = "driver.inf"});
        command.push_back(text_format(L"driver%d", i));
    }
    const world_t world(computer, {pack});

    const launch_t original = {.executable = built_path(L"archiver_original.exe")};
    // The second member of a work runs before each timed run, so the output of the last round is
    // still there to be counted. The third work starts the program without arguments, which costs
    // little more than its start.
    const std::vector<work_t> works = {
        {extract_all, [] { std::filesystem::remove_all(L"ours"); }},
        {[&] { REQUIRE(program_run(command, original).exitcode == 0); },
         [] { std::filesystem::remove_all(L"theirs"); }},
        {[&] { REQUIRE(program_run({}, original).exitcode == 0); }},
    };
    const std::vector<double> seconds = bench_time(works, ROUNDS);
    // Both must come to 20 * 26 = 520 files, or the two times would not stand for the same work.
    REQUIRE(count_files(L"ours") == FOLDERS / 2 * FILES_PER_FOLDER);
    REQUIRE(count_files(L"theirs") == FOLDERS / 2 * FILES_PER_FOLDER);

    // We start no process, so starting theirs is not held against them.
    bench_atmost("extraction / 7-Zip's console program", seconds[0] / (seconds[1] - seconds[2]), 1.1);
    bench_note("%.2f s against %.2f s, of which %.2f s are its start", seconds[0], seconds[1], seconds[2]);
}
