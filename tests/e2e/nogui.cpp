// Runs without a window, seen from outside: exit code, log and files.

#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "support/computer.h"
#include "support/drive.h"
#include "support/infs.h"
#include "support/logcapture.h"
#include "support/program.h"
#include "support/realdevice.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <optional>
#include <regex>

using namespace std::string_literals;

using names_t = std::vector<std::wstring>;

static const testdevice_t net = {L"Test net", {L"EXAMPLE\\NET_0001"}, {}, PROBLEM_NODRIVER};
static const testdevice_t sound = {L"Test sound", {L"EXAMPLE\\SOUND_0002"}, {L"EXAMPLE\\SOUND"}};

constexpr char BEST_NET[] = "2 models.ntamd64 drivers\\network.7z example\\net\\2012\\exnet.inf";
constexpr char BEST_SOUND[] = "2 models.ntamd64 drivers\\sound.7z example\\sound\\exsound.inf";

// The compatibility, section, pack and INF of a device's first candidate in the log; empty without any.
static std::string best_driver(const std::string &log, const testdevice_t &device)
{
    const size_t start =
        log.find("Name:         " + text_narrow(device.name) + "\n", log.find("{matcher_print"));
    REQUIRE_MESSAGE(start != std::string::npos, log);
    const std::string block = log.substr(start, log.find("\n\n", start) - start);
    std::smatch row;
    const std::regex columns(R"(  (\d) \|(?:[^|]*\|){5} (\S+) +\| ([^|]*?) +\|[^|]*\| (\S+))");
    return std::regex_search(block, row, columns) ? row.format("$1 $2 $3 $4") : "";
}

// Two archives in "drivers", and a snapshot of a computer that needs both.
struct stickfixture_t {
    stickfixture_t()
    {
        copy_fixturepack(L"network.7z");
        copy_fixturepack(L"sound.7z");
        REQUIRE(testcomputer_savesnapshot({.devices = {net, sound}}, L"pc.snp"));
    }

    workspace_t workspace;
};

// Checks that the run ends in good order.
static outcome_t run(names_t arguments = {}, const launch_t &launch = {})
{
    arguments.insert(arguments.begin(), {L"-nogui", L"-nostamp"});
    const outcome_t outcome = program_run(arguments, launch);
    CHECK_MESSAGE(outcome.exitcode == 0, outcome.output);
    CHECK_MESSAGE(contains(outcome.output, "9]\n"), outcome.output);
    return outcome;
}

static outcome_t run_snapshot(names_t arguments = {}, const launch_t &launch = {})
{
    arguments.insert(arguments.begin(), L"-ls:pc.snp");
    return run(arguments, launch);
}

static void check_inorder(const std::string &text, std::initializer_list<std::string> parts)
{
    size_t at = 0;
    for (const std::string &part : parts) {
        at = text.find(part, at);
        REQUIRE_MESSAGE(at != std::string::npos, part, " is missing or out of place in:\n", text);
    }
}

TEST_CASE_FIXTURE(stickfixture_t,
                  "the first run indexes, the next loads the indexes, and a snapshot gives the same")
{
    const realdevice_t plugged[] = {realdevice_t(net), realdevice_t(sound)};
    const outcome_t first = run();
    check_inorder(first.log,
                  {"{start logging\n", "Settings\n", "*** START *** 1,0\n", "Indexing drivers\\network.7z\n",
                   "Marker: ", "lowprioirity.[6", "Windows\n", "DeviceInfo\n", "{matcher_print",
                   "{manager_print\n", "7Saving indexes...\n", "done\n",
                   "Saving state in 'logs\\state.snp'...OK\n89]\n", "*** CANCEL ***\n\n", "Times\n"});
    CHECK(first.log.ends_with("}stop logging"));
    CHECK(list_folder(L"indexes\\QVR") == names_t{L"network.bin", L"sound.bin", L"txt"});
    CHECK(list_folder(L"logs") == names_t{L"log.txt", L"state.snp"});
    CHECK(read_file(L"settings.cfg").starts_with("\"-drp_dir:drivers\" "));

    const outcome_t second = run({L"-noslowsysinfo"});
    write_file(L"pc.snp", read_file(L"logs\\state.snp"));
    const outcome_t third = run_snapshot();
    CHECK(read_file(L"logs\\state.snp") == read_file(L"pc.snp"));
    for (const outcome_t *later : {&second, &third}) {
        CHECK_FALSE(contains(later->log, "Indexing "));
        CHECK(contains(later->output, "lowprioirity.[7"));
        CHECK_FALSE(contains(later->output, "WMI"));
    }
    for (const outcome_t *outcome : {&first, &second, &third}) {
        CHECK(best_driver(outcome->log, net) == BEST_NET);
        CHECK(best_driver(outcome->log, sound) == BEST_SOUND);
    }
}

TEST_CASE_FIXTURE(stickfixture_t, "another Windows can be emulated, and the indexes rebuilt and reported")
{
    CHECK(best_driver(run_snapshot({L"-a:32", L"-v:62"}).log, net) ==
          "1 models.ntx86 drivers\\network.7z example\\net\\2012\\exnet.inf");
    CHECK(list_folder(L"indexes\\QVR\\txt").empty());

    const outcome_t again = run_snapshot({L"-reindex", L"-index_hr"});
    CHECK(contains(again.log, "Indexing drivers\\sound.7z\n"));
    CHECK(best_driver(again.log, net) == BEST_NET);
    CHECK(path_exists(L"indexes\\QVR\\txt\\sound.txt"));
}

TEST_CASE("a run in an empty folder makes its folders, and only the files that it is allowed")
{
    const workspace_t workspace;
    run({L"-nologfile", L"-nosnapshot", L"-preservecfg", L"-noslowsysinfo"});
    CHECK(list_folder(L".") == names_t{L"drivers", L"indexes", L"logs"});
    CHECK(list_folder(L"logs").empty());

    CHECK(program_run({L"/nogui", L"-noslowsysinfo", L"-verbose:0"}).output ==
          "Args:[\"" + text_narrow(built_path(L"dist/kfw.exe")) +
              "\" \"/nogui\" \"-noslowsysinfo\" \"-verbose:0\"]\nChange: \n");
    const names_t files = list_folder(L"logs");
    REQUIRE(files.size() == 2);
    for (const std::wstring &name : files)
        CHECK(
            std::regex_match(text_narrow(name), std::regex(R"(\d{4}(_+\d\d){5}__.+_(log\.txt|state\.snp))")));
}

TEST_CASE("lines that are cut at the limit still end with their line breaks")
{
    const workspace_t workspace;
    const std::string argument = "-" + std::string(20'000, 'x');
    const std::string output = run({L"-noslowsysinfo", text_widen(argument)}).output;
    // The list of arguments, and the argument that is unknown.
    CHECK(contains(output, "xxxx\nUnknown argument '-xxxx"));
    const std::string unknown = "Unknown argument '" + argument;
    CHECK(contains(output, "\n" + unknown.substr(0, LOG_LINE_MAX - 1) + "\n"));
}

// The score that the log gives the installed driver of the device, and its identifier score.
static std::string installed_score(const std::string &log, const testdevice_t &device)
{
    const size_t start = log.find("  Name:         " + text_narrow(device.name) + "\n");
    REQUIRE_MESSAGE(start != std::string::npos, log);
    const size_t score = log.find("  Score:    ", start);
    REQUIRE(score != std::string::npos);
    return log.substr(score + 12, log.find('\n', score) - score - 12);
}

TEST_CASE("an installed driver is ranked by its own INF, whatever INF another device has")
{
    const workspace_t workspace;
    // Both INFs list the ID under the same install section, the first at the head of its model line.
    const std::wstring infs[] = {L"C:\\windows\\inf\\kfwshared1.inf", L"C:\\windows\\inf\\kfwshared2.inf"};
    write_file(infs[0], testinf_text({.ids = {"EXAMPLE\\SHARED"}, .catalogkey = "CatalogFile.NT"}));
    write_file(
        infs[1],
        testinf_text({.ids = {"EXAMPLE\\OTHER", "EXAMPLE\\SHARED"}, .featurescore = 0xE0, .catalogkey = ""}));
    const scopeguard_t remove_infs([&] {
        for (const std::wstring &inf : infs)
            DeleteFileW(inf.c_str());
    });
    const testdevice_t first = {
        .name = L"Shared INF A", .hardwareids = {L"EXAMPLE\\SHARED"}, .driver = {{.inf = L"kfwshared1.inf"}}};
    const testdevice_t second = {
        .name = L"Shared INF B", .hardwareids = {L"EXAMPLE\\SHARED"}, .driver = {{.inf = L"kfwshared2.inf"}}};

    std::string scores[2];
    for (const bool with_first : {false, true}) {
        CAPTURE(with_first);
        std::optional<realdevice_t> other;
        if (with_first)
            REQUIRE(other.emplace(first).added);
        const realdevice_t device(second);
        REQUIRE(device.added);
        const std::string log = run({L"-noslowsysinfo", L"-nosnapshot", L"-preservecfg"}).log;
        scores[with_first] = installed_score(log, second);
        if (with_first)
            CHECK(installed_score(log, first).ends_with(" 0000"));
    }
    CHECK(scores[0].ends_with(" 1100"));
    CHECK(scores[1] == scores[0]);
}

TEST_CASE_FIXTURE(stickfixture_t, "folders with blanks and foreign letters work, and are remembered")
{
    const std::wstring home = L"my \u0434\u0438\u0441\u043a \u4e00";
    const std::wstring packs = workspace.path + L"\\" + home + L"\\caf\u00e9 \u0436";
    write_file(home + L"\\kfw.exe", read_file(built_path(L"dist/kfw.exe")));
    write_file(packs + L"\\sub \u0444\\\u0441\u0435\u0442\u044c 1.7z", read_file(L"drivers\\network.7z"));
    write_file(home + L"\\\u043f\u043a 1.snp", read_file(L"pc.snp"));
    REQUIRE(SetCurrentDirectoryW(home.c_str()));

    const launch_t launch = {.environment = {{L"KFW_LOGS", L"\u043b o g"}}, .executable = L"kfw.exe"};
    const std::wstring snapshot = L"-ls:\u043f\u043a 1.snp";
    CHECK(contains(
        run({snapshot, L"-drp_dir:" + packs + L"\\", L"-index_dir:\u0438 x\\", L"-log_dir:%KFW_LOGS%"},
            launch)
            .output,
        "Indexing "));
    CHECK(list_folder(L"\u0438 x").size() == 1);

    CHECK_FALSE(contains(run({snapshot}, launch).output, "Indexing "));
    CHECK(best_driver(program_log(L"\u043b o g"), net).ends_with(" 1.7z example\\net\\2012\\exnet.inf"));
    CHECK_FALSE(path_exists(L"drivers"));
}

TEST_CASE_FIXTURE(stickfixture_t,
                  "damaged archives are named in the log and left alone, and the others serve")
{
    const std::string archive = read_file(L"drivers\\sound.7z");
    std::string scratched = archive;
    scratched.replace(60, 8, 8, 'x');
    const std::pair<std::wstring, std::string> damaged[] = {
        {L"drivers\\empty.7z", ""},
        {L"drivers\\text.7z", std::string(500, 't')},
        {L"drivers\\scratched.7z", scratched},
        {L"drivers\\sound.7z", archive.substr(0, archive.size() / 2)},
    };
    for (const auto &[path, bytes] : damaged)
        write_file(path, bytes);

    const outcome_t outcome = run_snapshot();
    CHECK(best_driver(outcome.log, net) == BEST_NET);
    CHECK(best_driver(outcome.log, sound) == "");
    for (const auto &[path, bytes] : damaged) {
        CHECK(contains(outcome.log, "'" + text_narrow(path) + "'"));
        CHECK(read_file(path) == bytes);
    }

    // A download that has been finished since must not be taken for an empty pack.
    copy_fixturepack(L"sound.7z");
    CHECK(best_driver(run_snapshot().log, sound) == BEST_SOUND);
}

TEST_CASE_FIXTURE(stickfixture_t,
                  "an archive that the reader cannot unpack is logged with the reader's own code")
{
    // In the order of the folder.
    const std::string names[] = {"encrypted.7z", "ppmd.7z", "swap4.7z"};
    for (const std::string &name : names)
        write_file(L"drivers\\" + text_widen(name), read_file(built_path(L"tests/e2e/" + text_widen(name))));

    const std::string log = run_snapshot().log;
    CHECK(best_driver(log, net) == BEST_NET);
    std::string expected;
    for (const std::string &name : names) {
        for (const char *entry : {"example\\net\\2009\\exnet.cat", "example\\net\\2009\\exnet.inf",
                                  "example\\net\\2012\\exnet.cat", "example\\net\\2012\\exnet.inf"})
            expected +=
                text_format("ERROR in driverpack_index7z(): failed to extract '%s' from 'drivers\\%s' (4)\n",
                            entry, name.c_str());
    }
    std::string logged;
    for (size_t at = log.find("ERROR in driverpack_index7z()"); at != std::string::npos;
         at = log.find("ERROR in driverpack_index7z()", at + 1))
        logged += log.substr(at, log.find('\n', at) + 1 - at);
    CHECK(logged == expected);
}

TEST_CASE_FIXTURE(stickfixture_t, "a damaged index file is built again")
{
    run_snapshot();
    const std::wstring path = L"indexes\\QVR\\network.bin";
    const std::string index = read_file(path);
    for (const std::string &bytes : {""s, index.substr(0, 7), index.substr(0, index.size() / 2),
                                     std::string(index).replace(40, 8, 8, 'x')}) {
        write_file(path, bytes);
        const outcome_t outcome = run_snapshot();
        CHECK(contains(outcome.log, "Indexing drivers\\network.7z\n"));
        CHECK_FALSE(contains(outcome.log, "Indexing drivers\\sound.7z\n"));
        CHECK(best_driver(outcome.log, net) == BEST_NET);
        CHECK(read_file(path) == index);
    }
}

TEST_CASE_FIXTURE(stickfixture_t,
                  "a damaged snapshot is refused and left alone, and the run goes on without devices")
{
    const std::string snapshot = read_file(L"pc.snp");
    for (const std::string &bytes :
         {snapshot.substr(0, snapshot.size() / 2), std::string(snapshot).replace(40, 8, 8, 'x')}) {
        write_file(L"pc.snp", bytes);
        check_inorder(run_snapshot().log,
                      {"FAILED(invalid snapshot)\n", "{matcher_print[devices=0,hwids=0]"});
        CHECK(read_file(L"pc.snp") == bytes);
    }
}

// Permissions mean nothing to root, so a file stands where each folder should be, and the other way round.
TEST_CASE_FIXTURE(stickfixture_t,
                  "what cannot be written is reported, and the drivers are found all the same")
{
    const names_t mine = {L"indexes", L"logs", L"settings.cfg\\mine.txt"};
    for (const std::wstring &path : mine)
        write_file(path, "mine");

    run_snapshot({L"-index_hr"}, {.environment = {{L"TEMP", workspace.path + L"\\temp"}}});
    const std::string log = program_log(L"temp\\QVR_logs");
    CHECK(best_driver(log, net) == BEST_NET);
    check_inorder(log, {"ERROR in mkdir_r()", "ERROR in driverpack_saveindex()",
                        "ERROR in driverpack_print()", "ERROR in settings_save()", "}stop logging"});
    CHECK(path_exists(L"temp\\QVR_logs\\state.snp"));
    for (const std::wstring &path : mine)
        CHECK(read_file(path) == "mine");
}

TEST_CASE_FIXTURE(stickfixture_t, "nothing is written to a write-protected drive")
{
    const workspace_t temp;
    const testdrive_t disc(L'W', DRIVE_CDROM, workspace.path);
    run_snapshot({}, {.environment = {{L"TEMP", temp.path}}});
    const std::string log = program_log(temp.path + L"\\QVR_logs");
    CHECK(best_driver(log, net) == BEST_NET);
    check_inorder(log, {"ERROR in driverpack_saveindex(): Write-protected,",
                        "ERROR in settings_save(): Write-protected,'settings.cfg'\n"});
    CHECK(list_folder(L".") == names_t{L"drivers", L"pc.snp"});
}

TEST_CASE_FIXTURE(stickfixture_t, "an index folder that holds the user's own files keeps them")
{
    write_file(L"notes.bin", "mine");
    const names_t before = list_folder(L".");
    run_snapshot({L"-index_dir:.", L"-log_dir:."});
    run_snapshot();
    CHECK(std::ranges::includes(list_folder(L"."), before));
    CHECK(path_exists(L"state.snp"));
}

TEST_CASE_FIXTURE(stickfixture_t, "a run that is killed while it saves leaves nothing that harms the next")
{
    for (int i = 0; i < 100; i++)
        write_file(text_format(L"drivers\\system%d.7z", i), read_file(built_path(L"tests/packs/system.7z")));
    run_snapshot({L"-theme:mine"});
    const names_t indexes = list_folder(L"indexes\\QVR");
    const std::string settings = read_file(L"settings.cfg");

    const program_t killed({L"-nogui", L"-nostamp", L"-ls:pc.snp", L"-reindex"});
    CHECK(wait_until([&] { return contains(program_output(&killed), "Saving indexes for"); },
                     PROGRAM_DEADLINE_MS));
    program_kill(&killed);
    CHECK(read_file(L"settings.cfg") == settings);

    // Wherever the kill has fallen, these are what it could have left.
    for (const std::wstring path : {L"indexes\\QVR\\sound.bin", L"logs\\state.snp", L"settings.cfg"})
        write_file(path + L".kfwtmp", "");

    const outcome_t next = run_snapshot();
    CHECK_FALSE(contains(next.log, "Indexing "));
    CHECK(best_driver(next.log, net) == BEST_NET);
    CHECK(list_folder(L"indexes\\QVR") == indexes);
    CHECK(list_folder(L"logs") == names_t{L"log.txt", L"state.snp"});
    CHECK_FALSE(path_exists(L"settings.cfg.kfwtmp"));
}
