// The extraction folder in TEMP, as runs of the program share it: one after another, at once, after one was
// killed, and with archives that ask for deletions. Whatever the user had there comes through as it was.

#include "foundation/folder.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "support/computer.h"
#include "support/drive.h"
#include "support/fakenewdev.h"
#include "support/infs.h"
#include "support/logcapture.h"
#include "support/program.h"
#include "support/tree.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <optional>
#include <set>
#include <string_view>
#include <utility>

// Runs the real program as separate processes in a throwaway workspace and compares the tree in
// its extraction folder before and after. The lay_ helpers write a snapshot of a computer that
// lacks a driver and pack that driver into an archive, and run_arguments gives each run its own
// log and index. Runs meet in temp\QVR and in the fake installer's numbered calls, which count on
// across the runs of one workspace, so a test reads call 0 for its first installation and call 1
// for the next. fakenewdev_hold stops a run inside an installation, where it can be killed,
// overtaken or have its files held. The workspace comes first in each test, as the paths are
// relative to it.
static const testinf_t driver = {.ids = {"EXAMPLE\\D0_0001"}, .folder = "drv0\\", .name = "d0.inf"};

/// The user's own files in TEMP's QVR, by the names that the archive's driver has.
static const tree_t users = {{L"drv0\\d0.inf", "the user's INF"}, {L"drv0\\d0.sys", "the user's driver"}};

/// A computer that lacks the driver, and its files under packed\drv0\, with more in `extra`.
static void lay_driverfiles(const tree_t &extra = {})
{
    // The device has a problem and no driver, and its hardware ID is the one in `driver`, so a run
    // with -ls:pc.snp finds exactly this driver to install.
    REQUIRE(testcomputer_savesnapshot(
        {.devices = {{.name = L"D0", .hardwareids = {L"EXAMPLE\\D0_0001"}, .problem = PROBLEM_NODRIVER}}},
        L"pc.snp"));
    // The INF and the catalog are generated from `driver`, so the tests can compare the INF that
    // was installed with testinf_text(driver) byte for byte. The contents differ from those in
    // `users`, which stand under the same names, so a mix-up of the two shows in either
    // comparison.
    lay_tree(L"packed", {{L"drv0\\d0.inf", testinf_text(driver)},
                         {L"drv0\\" + text_widen(testinf_catalogname(driver)), catalog_bytes(driver.osattr)},
                         {L"drv0\\d0.sys", "the archive's driver"}});
    lay_tree(L"packed", extra);
}

/// The same, packed as the archive drivers\d0.7z.
static void lay_driver()
{
    lay_driverfiles();
    // The program is its own archiver here. The entries are stored relative to packed, so d0.inf
    // comes out as temp\QVR\drv0\d0.inf, just where `users` has a file. The packed folder stays,
    // and -install can take the loose INF from it.
    REQUIRE(program_run({L"-7z", L"a", L"drivers\\d0.7z", L".\\packed\\*"}).exitcode == 0);
}

/// An unattended run of its own, which shares TEMP and the driverpacks with the others.
static std::vector<std::wstring> run_arguments(const wchar_t *name)
{
    // The snapshot pc.snp has to be there before the run starts. `name` keeps the logs and indexes
    // of simultaneous runs apart, and program_log(L"logs\\" and the name) then reads the log of
    // one run alone.
    return {L"-autoinstall",
            L"-nogui",
            L"-norestorepnt",
            L"-preservecfg",
            L"-ls:pc.snp",
            std::wstring(L"-log_dir:logs\\") + name,
            std::wstring(L"-index_dir:indexes\\") + name};
}

/// The driver, and the user's files in TEMP's QVR where `existed`. The first installation is held until
/// fakenewdev_hold releases it.
static launch_t lay_shared(bool existed)
{
    lay_driver();
    const launch_t launch = fakenewdev_launch();
    if (existed)
        lay_tree(L"temp\\QVR", users);
    // This has to be set before a program is started, or the first run could be through its
    // installation and its clean-up before the test looks.
    fakenewdev_hold(32, 0, true);
    return launch;
}

/// TEMP's QVR holds what the user had there, and nothing of any run.
static void check_onlyusers(bool existed)
{
    // For a folder that was not there, tree_of has to give an empty tree. That does not tell
    // whether an empty QVR was left behind, which is what the second check is for.
    CHECK(tree_of(L"temp\\QVR") == (existed ? users : tree_t{}));
    CHECK(path_exists(L"temp\\QVR") == existed);
}

// Four rounds: with and without files of the user's, and with an unattended run or a plain
// -install as the second. The first run is stopped in its installation while the second starts, so
// the two are certain to overlap.
TEST_CASE("a second run waits for the first, and neither loses the user's files nor the other's driver")
{
    const std::vector<std::wstring> seconds[] = {
        run_arguments(L"second"),
        {L"-install", L"EXAMPLE\\D0_0001", L"packed\\drv0\\d0.inf"},
    };
    for (const bool existed : {true, false}) {
        for (const std::vector<std::wstring> &arguments : seconds) {
            CAPTURE(existed);
            INFO(text_narrow(arguments.front()));
            // A new workspace for each round starts the fake installer's calls at 0 again. The
            // programs are declared after it and so are destroyed before it.
            const workspace_t workspace;
            const launch_t launch = lay_shared(existed);
            const program_t first(run_arguments(L"first"), launch);
            // From here on the first run has extracted its driver and is using the folder, which
            // is the state that the second has to respect.
            REQUIRE(wait_until([] { return !fakenewdev_call(32, 0).empty(); }));
            const program_t second(arguments, launch);
            // An installation says it in its log, -install on its console.
            const auto waits = [&] {
                const std::string told = program_log(L"logs\\second") + program_output(&second);
                return contains(told, "Waiting for another run");
            };
            // The wait also ends when the second run installs without waiting or exits early.
            // Neither is a pass, but the test then fails at the next check at once instead of
            // sitting out the time limit.
            REQUIRE(wait_until(
                [&] { return waits() || !fakenewdev_call(32, 1).empty() || !program_isrunning(&second); }));
            CHECK(waits());
            // Only now, since a first run that had already finished would leave the second nothing
            // to wait for.
            fakenewdev_hold(32, 0, false);

            // The exit code counts the drivers installed: 1 for the single driver here, 3 for the
            // runs with three drivers further down.
            CHECK_MESSAGE(program_wait(&first) == 1, program_log(L"logs\\first"));
            CHECK_MESSAGE(program_wait(&second) == 1, program_log(L"logs\\second"), program_output(&second));
            // Call 0 is the first run's and call 1 the second's. Had either run met the user's
            // d0.inf, or the other's clean-up, the text would differ from the archive's INF.
            for (const int call : {0, 1})
                CHECK(fakenewdev_inf(32, call) == testinf_text(driver));
            check_onlyusers(existed);
        }
    }
}

// Both ways leave a journal behind: the killed run never gets to its clean-up, and the other one
// meets a file that it cannot remove. The following run has to work from that journal before it
// extracts its own files.
TEST_CASE(
    "the run after one that was killed, or could not finish its clean-up, puts the user's files back and "
    "leaves nothing of either")
{
    for (const bool existed : {true, false}) {
        for (const bool killed : {true, false}) {
            CAPTURE(existed);
            CAPTURE(killed);
            const workspace_t workspace;
            const launch_t launch = lay_shared(existed);
            {
                const program_t first(run_arguments(L"first"), launch);
                REQUIRE(wait_until([] { return !fakenewdev_call(32, 0).empty(); }));
                if (killed) {
                    // Killed while its installation is still held, so that no clean-up can have
                    // begun. The hold is lifted afterwards, as the next run's installation should
                    // not meet it.
                    program_kill(&first);
                    fakenewdev_hold(32, 0, false);
                } else {
                    // Another program holds the archive's INF open while the run cleans up.
                    HANDLE held = CreateFileW(L"temp\\QVR\\drv0\\d0.inf", GENERIC_READ, FILE_SHARE_READ,
                                              nullptr, OPEN_EXISTING, 0, nullptr);
                    // The handle shares reading but not deletion, so Windows refuses to remove or
                    // rename the file while it is open. It must be open before the installation is
                    // released, because the clean-up follows directly.
                    REQUIRE(held != INVALID_HANDLE_VALUE);
                    fakenewdev_hold(32, 0, false);
                    // A clean-up that stays incomplete does not change the exit code: the driver
                    // was installed, so it is still 1.
                    CHECK(program_wait(&first) == 1);
                    // Closed before the next run starts, which could not remove the file either
                    // while it was held.
                    CloseHandle(held);
                    CHECK(contains(program_log(L"logs\\first"), "for the next run"));
                }
            }
            // Without a journal the next run would have nothing to undo, and the checks below
            // would not test what they are for.
            REQUIRE(path_exists(L"temp\\QVR\\kfw.journal"));

            const program_t next(run_arguments(L"next"), launch);
            CHECK_MESSAGE(program_wait(&next) == 1, program_log(L"logs\\next"));
            CHECK(contains(program_log(L"logs\\next"), "Undoing what an earlier run left in '"));
            // Call 0 belongs to the first run, even where that was killed in the middle of it, so
            // the next run's installation is call 1.
            CHECK(fakenewdev_inf(32, 1) == testinf_text(driver));
            check_onlyusers(existed);
        }
    }
}

static FILETIME filetime_of(const std::wstring &path)
{
    // Asks by path and needs no handle, so it works for a folder as it does for a file.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    REQUIRE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    return data.ftLastWriteTime;
}

// Far earlier than anything a test writes, so a folder that took its time from the archive is
// plainly older than it was before the run.
constexpr FILETIME YEAR_2001 = {.dwLowDateTime = 0xA2B3C000, .dwHighDateTime = 0x01C07373};

static void set_writetime(const std::wstring &folder, FILETIME time)
{
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. The right to write
    // attributes is all that SetFileTime needs.
    HANDLE handle = CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    REQUIRE(handle != INVALID_HANDLE_VALUE);
    // The two null pointers leave the creation and access times as they are.
    CHECK(SetFileTime(handle, nullptr, nullptr, &time));
    CloseHandle(handle);
}

/// A run that installs the archive's driver, with -keeptempfiles where `keep`.
static void run_installing(bool keep, const launch_t &launch)
{
    std::vector<std::wstring> arguments = run_arguments(L"run");
    if (keep)
        arguments.push_back(L"-keeptempfiles");
    // Returns once the run has ended, its clean-up included, so callers can look at the folder
    // straight away. The check of call 0 below needs a workspace in which nothing has been
    // installed yet.
    const outcome_t outcome = program_run(arguments, launch);
    CHECK_MESSAGE(outcome.exitcode == 1, program_log(L"logs\\run"));
    CHECK(fakenewdev_inf(32, 0) == testinf_text(driver));
}

// Each entry of `mine` meets the archive in its own way: victim.txt and emptyuser are marked for
// deletion, d0.sys is a folder where the archive has a file, d0.inf has the same name, and
// longfilename.txt can be reached by its short name as well.
TEST_CASE("an archive that asks for deletions, a folder where it has a file, and a short name change nothing "
          "of the user's")
{
    for (const bool keep : {false, true}) {
        CAPTURE(keep);
        const workspace_t workspace;
        const launch_t launch = fakenewdev_launch();
        // With -keeptempfiles as without, and although the run installs its own d0.inf.
        const tree_t mine = {{L"drv0\\emptyuser", EMPTY_FOLDER},
                             {L"drv0\\victim.txt", "the user's"},
                             {L"drv0\\longfilename.txt", "the user's"},
                             {L"drv0\\d0.sys", EMPTY_FOLDER},
                             {L"drv0\\d0.inf", "the user's INF"}};
        lay_tree(L"temp\\QVR", mine);
        wchar_t shortname[MAX_PATH] = L"";
        // Windows makes up the short name when the file is created, so the test has to ask for it,
        // and the file must exist by then.
        REQUIRE(GetShortPathNameW(L"temp\\QVR\\drv0\\longfilename.txt", shortname, MAX_PATH));
        const std::wstring_view spelt = shortname;
        // Keeps what follows the last backslash, for instance LONGFI~1.TXT from
        // temp\QVR\drv0\LONGFI~1.TXT.
        const std::wstring alias(spelt.substr(spelt.rfind(L'\\') + 1));
        // On a volume that keeps no short names the call returns the long one. The archive's file
        // would then simply have the same name as the user's, and the test would not cover the
        // alias.
        REQUIRE(alias != L"longfilename.txt");

        // A first archive holds what a second one, made as a difference to it, deletes.
        lay_tree(L"packed", {{L"drv0\\victim.txt", "the archive's"}, {L"drv0\\emptyuser", EMPTY_FOLDER}});
        REQUIRE(program_run({L"-7z", L"a", L"base.7z", L".\\packed\\*"}).exitcode == 0);
        // Both have to be gone from the disk before the second archive is made, since 7-Zip finds
        // the deletions by comparing base.7z with what is in packed.
        REQUIRE(RemoveDirectoryW(L"packed\\drv0\\emptyuser"));
        REQUIRE(DeleteFileW(L"packed\\drv0\\victim.txt"));
        // In packed this is an ordinary file that happens to be called by the short name. In
        // temp\QVR\drv0 the same name leads to the user's longfilename.txt.
        lay_driverfiles({{L"drv0\\" + alias, "the archive's"}});
        REQUIRE(SetFileAttributesW(L"packed\\drv0", FILE_ATTRIBUTE_SYSTEM));
        // Comes after the files are in place, because adding or deleting an entry sets the
        // folder's write time anew.
        set_writetime(L"packed\\drv0", YEAR_2001);
        // The switch -u- leaves base.7z itself unchanged, and q3 puts a deletion entry into the
        // new d0.7z for whatever base.7z has and the disk lacks: here victim.txt and emptyuser.
        REQUIRE(program_run(
                    {L"-7z", L"u", L"base.7z", L"-u-", L"-up0q3r2x2y2z0w2!drivers\\d0.7z", L".\\packed\\*"})
                    .exitcode == 0);
        const FILETIME before = filetime_of(L"temp\\QVR\\drv0");

        run_installing(keep, launch);

        // Not const, because the lookup by path below inserts an entry where one is missing. That
        // does not hide a loss, as the new entry's content is not the one expected and the check
        // fails.
        tree_t left = tree_of(L"temp\\QVR");
        for (const auto &[path, content] : mine)
            CHECK_MESSAGE(left[path] == content, text_narrow(path));
        // What the run wrote under the short name is kept too, beside the user's file.
        CHECK(left.contains(L"drv0\\" + alias) == keep);
        // With -keeptempfiles the run's own files remain among the user's, so the whole trees can
        // be compared only without it.
        if (!keep)
            CHECK(left == mine);
        // The archive's drv0 carries the system attribute, and extracting it must not pass that on
        // to the user's folder. If the folder were missing, the call would return a value with
        // every bit set, and the check would fail too.
        const bool system = GetFileAttributesW(L"temp\\QVR\\drv0") & FILE_ATTRIBUTE_SYSTEM;
        CHECK_FALSE(system);
        const FILETIME after = filetime_of(L"temp\\QVR\\drv0");
        // The time may stay or move on, but not go back: with the archive's time of 2001 in
        // `after`, the comparison would give 1.
        CHECK(CompareFileTime(&before, &after) <= 0);
    }
}

// The run needs a folder drv0 where the user has a file of that name, so the file has to make way
// and come back. An archive may name the folder in an entry or only imply it by the paths of its
// files, and both kinds are built here.
TEST_CASE("a file of the user's where the archive has a folder waits aside, whether or not the archive lists "
          "the folder")
{
    const tree_t mine = {{L"drv0", "the user's file"}};
    for (const bool listed : {true, false}) {
        for (const bool keep : {false, true}) {
            CAPTURE(listed);
            CAPTURE(keep);
            const workspace_t workspace;
            const launch_t launch = fakenewdev_launch();
            lay_tree(L"temp\\QVR", mine);
            lay_driverfiles();
            // Named by a pattern that no folder matches, the files go in without an entry for drv0.
            std::vector<std::wstring> command = {L"-7z", L"a", L"drivers\\d0.7z"};
            if (listed)
                command.push_back(L".\\packed\\*");
            else
                command.insert(command.end(), {L"-r", L".\\packed\\d0*"});
            REQUIRE(program_run(command).exitcode == 0);
            // Makes sure that the archive is of the kind intended. The pattern d0* matches the
            // three files but not drv0, so the listing ends at "3 files" with no folder counted.
            REQUIRE(contains(program_run({L"-7z", L"l", L"drivers\\d0.7z"}).output,
                             listed ? "3 files, 1 folders" : "3 files\n"));

            run_installing(keep, launch);
            // With -keeptempfiles the run's helper stays, but not its drv0 in the place of the user's file.
            tree_t left = tree_of(L"temp\\QVR");
            // erase returns how many entries it removed, 1 or 0. The line therefore checks that
            // the helper is there just when `keep` is set, and takes it out so that the rest can
            // be compared with `mine` exactly.
            CHECK(left.erase(L"install64.exe") == size_t(keep));
            CHECK(left == mine);
        }
    }
}

// The list is written into the very folder that the run clears up. QVR does not exist beforehand,
// so the expected tree also says that the folder stays for the sake of this one file.
TEST_CASE("the installed-ID list that the user asked for outlasts the clean-up of TEMP's QVR")
{
    const struct {
        std::vector<std::wstring> arguments;
        uint32_t exitcode;
    } runs[] = {
        {{L"-install", L"EXAMPLE\\D0_0001", L"packed\\drv0\\d0.inf"}, 1},
        {run_arguments(L"run"), 1},
    };
    for (const auto &[arguments, exitcode] : runs) {
        INFO(text_narrow(arguments.front()));
        const workspace_t workspace;
        lay_driver();
        // No shell stands between the test and the program, so %TEMP% reaches it as written, and
        // the program itself has to expand it.
        std::vector<std::wstring> given = {L"-save-installed-id:%TEMP%\\QVR\\ids.txt"};
        given.insert(given.end(), arguments.begin(), arguments.end());
        const outcome_t outcome = program_run(given, fakenewdev_launch());
        CHECK_MESSAGE(outcome.exitcode == exitcode, outcome.output);
        CHECK(tree_of(L"temp\\QVR") == tree_t{{L"ids.txt", "EXAMPLE\\D0_0001\r\n"}});
    }
}

/// Three drivers in one archive drivers\three.7z, for a computer that lacks them all.
static std::vector<testinf_t> lay_threedrivers()
{
    std::vector<testinf_t> infs;
    testcomputer_t computer;
    // For i = 1 this gives the ID EXAMPLE\T1_0001, the INF packed\drv1\t1.inf with its catalog and
    // t1.sys, and a device T1 that lacks a driver.
    for (const int i : {0, 1, 2}) {
        const std::string n = std::to_string(i);
        infs.push_back(
            {.ids = {"EXAMPLE\\T" + n + "_0001"}, .folder = "drv" + n + "\\", .name = "t" + n + ".inf"});
        const std::wstring folder = L"packed\\" + text_widen(infs.back().folder);
        lay_tree(folder, {{text_widen(infs.back().name), testinf_text(infs.back())},
                          {text_widen(testinf_catalogname(infs.back())), catalog_bytes(infs.back().osattr)},
                          {L"t" + text_widen(n) + L".sys", "the archive's driver"}});
        computer.devices.push_back({.name = L"T" + text_widen(n),
                                    .hardwareids = {text_widen(infs.back().ids.front())},
                                    .problem = PROBLEM_NODRIVER});
    }
    REQUIRE(testcomputer_savesnapshot(computer, L"pc.snp"));
    REQUIRE(program_run({L"-7z", L"a", L"drivers\\three.7z", L".\\packed\\*"}).exitcode == 0);
    return infs;
}

TEST_CASE("runs one after another into a folder that the program watches, among the user's files, all end "
          "whole")
{
    // One workspace for all twenty runs, unlike in the other tests: the index, the extraction
    // folder and the numbering of the calls carry over from run to run.
    const workspace_t workspace;
    const std::vector<testinf_t> infs = lay_threedrivers();
    // The folder lies below drivers, and drv1\t1.inf has the path of the second driver's own INF,
    // so each run has to move it aside and put it back.
    const tree_t mine = {
        {L"notes.txt", "mine"}, {L"drv1\\t1.inf", "the user's INF"}, {L"old\\a.txt", "mine"}};
    lay_tree(L"drivers\\x", mine);
    const launch_t launch = fakenewdev_launch();
    std::vector<std::wstring> arguments = run_arguments(L"run");
    arguments.push_back(L"-extractdir:drivers\\x");
    // A call that met the INF held by the program's own watcher failed, and was made again.
    for (int run = 0, calls = 0; run < 20; run++) {
        CAPTURE(run);
        const outcome_t outcome = program_run(arguments, launch);
        CHECK_MESSAGE(outcome.exitcode == 3, program_log(L"logs\\run"));
        CHECK(tree_of(L"drivers\\x") == mine);
        // A set, because a call that was made again may add the same INF twice. What counts is
        // that each of the three is among them.
        std::set<std::string> installed;
        // Goes on where the previous run stopped. If the first run made calls 0 to 2, the second
        // starts at 3, and a repeated call just shifts the later numbers.
        for (; !fakenewdev_call(32, calls).empty(); calls++)
            installed.insert(fakenewdev_inf(32, calls));
        for (const testinf_t &inf : infs)
            CHECK(installed.contains(testinf_text(inf)));
    }
}

/// The journal's bytes as a run writes them: UTF-16 with a byte-order mark.
static std::string journal_bytes(std::wstring_view text)
{
    // The length is given in bytes because UTF-16 text is full of zero bytes, at which a plain C
    // string would end. "KFW" with the mark is four characters, hence 8 bytes.
    const std::wstring marked = L"\uFEFF" + std::wstring(text);
    return {reinterpret_cast<const char *>(marked.data()), marked.size() * sizeof(wchar_t)};
}

// With a journal that it cannot read, the run must not touch the folder, as it cannot tell whose
// files are in it. What needs extraction therefore fails, and what can be installed from where it
// lies goes ahead.
TEST_CASE(
    "a kfw.journal that is none, or names the journal, is left as it is; a loose driver installs without "
    "the folder, an archive's driver fails")
{
    const struct {
        const char *what;
        std::string journal;
    } cases[] = {
        {"garbage", "garbage\r\n"},
        {"UTF-8 without its mark", "KFW journal 1\nmade mine.txt\n"},
        {"one line without its end", journal_bytes(L"my own notes")},
        {"a record of the journal itself",
         journal_bytes(L"KFW journal 1\nmade kfw.journal\nmade mine.txt\n")},
    };
    const testinf_t loose = {.ids = {"EXAMPLE\\L0_0001"}, .folder = "loose\\", .name = "l0.inf"};
    for (const auto &[what, journal] : cases) {
        INFO(what);
        const workspace_t workspace;
        lay_driver();
        write_loosedriver(loose);
        // Replaces the snapshot that lay_driver wrote, which knows only D0, and so has to come
        // after it.
        REQUIRE(testcomputer_savesnapshot(
            {.devices = {{.name = L"D0", .hardwareids = {L"EXAMPLE\\D0_0001"}, .problem = PROBLEM_NODRIVER},
                         {.name = L"L0", .hardwareids = {L"EXAMPLE\\L0_0001"}, .problem = PROBLEM_NODRIVER}}},
            L"pc.snp"));
        const tree_t theirs = {{L"kfw.journal", journal}, {L"mine.txt", "mine"}};
        lay_tree(L"temp\\QVR", theirs);
        const launch_t launch = fakenewdev_launch();

        const outcome_t outcome = program_run(run_arguments(L"run"), launch);
        // One driver failed and one was installed, which makes 0x80010001. Further down the only
        // driver fails, and the code is 0x80010000.
        CHECK_MESSAGE(outcome.exitcode == 0x80010001, program_log(L"logs\\run"));
        CHECK(fakenewdev_inf(32, 0) == testinf_text(loose));
        CHECK(fakenewdev_call(32, 1).empty());
        CHECK(contains(program_log(L"logs\\run"), "cannot read '"));
        CHECK(tree_of(L"temp\\QVR") == theirs);

        // -PATH, too, installs the loose driver alone.
        CHECK(program_run({L"-PATH", L"drivers\\loose", L"-ls:pc.snp", L"-log_dir:logs\\path"}, launch)
                  .exitcode == 1);
        // The same workspace and the same launch, so this is call 1, after the loose driver's call
        // 0 above.
        CHECK(fakenewdev_inf(32, 1) == testinf_text(loose));
        CHECK(tree_of(L"temp\\QVR") == theirs);

        // Only where the driver needs the helper, which would have to be written there, does it fail.
        fakenewdev_answer(32, 2, NEWDEV_IN_WOW64);
        const outcome_t helped =
            program_run({L"-PATH", L"drivers\\loose", L"-ls:pc.snp", L"-log_dir:logs\\helped"}, launch);
        CHECK(helped.exitcode == 0x80010000);
        CHECK(contains(program_log(L"logs\\helped"), "the helper cannot be written into '"));
        CHECK(tree_of(L"temp\\QVR") == theirs);
    }
}

// The journals are written by hand, with a number of levels that reaches above QVR. Counted from
// QVR itself, 3 levels take in u\a\b and u\a, and 2 levels take in temp, which are the folders
// listed in `stay`.
TEST_CASE("what a killed run's journal says of the folders above its own removes none of them")
{
    const struct {
        std::wstring folder; ///< Holds the journal.
        std::vector<std::wstring> arguments;
        const wchar_t *levels;
        std::vector<std::wstring> stay;
    } cases[] = {
        {L"u\\a\\b\\QVR", {L"-extractdir:u\\a\\b\\QVR"}, L"levels 3", {L"u\\a", L"u\\a\\b"}},
        {L"temp\\QVR", {}, L"levels 2", {L"temp"}},
    };
    for (const auto &[folder, extra, levels, stay] : cases) {
        INFO(text_narrow(folder));
        const workspace_t workspace;
        lay_driver();
        mkdir_r(folder);
        write_file(folder + L"\\kfw.journal",
                   journal_bytes(L"KFW journal 1\n" + std::wstring(levels) + L"\nmade x.inf\n"));
        // The journal claims this file for the killed run, so it has to go, and with nothing else
        // in the folder the folder goes as well.
        write_file(folder + L"\\x.inf", "what the killed run wrote");
        std::vector<std::wstring> arguments = run_arguments(L"run");
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const outcome_t outcome = program_run(arguments, fakenewdev_launch());
        CHECK_MESSAGE(outcome.exitcode == 1, program_log(L"logs\\run"));
        CHECK_FALSE(path_exists(folder));
        for (const std::wstring &above : stay)
            CHECK_MESSAGE(path_exists(above), text_narrow(above));
    }
}

/// How long another program holds a file of TEMP's QVR.
enum holding_t {
    HOLD_MOMENT,  ///< From the run's first installation until the run says that it waits.
    HOLD_THROUGH, ///< From the run's first installation until the run has ended.
    HOLD_WHOLE,   ///< From before the run until it has ended.
    HOLD_NONE,    ///< Nobody holds anything, but the user's drv0 may not be changed.
};

/// A line of the log, by how it begins and ends.
struct logline_t {
    std::string_view begins;
    std::string_view ends;
};

static bool log_hasline(const std::string &log, const logline_t &line)
{
    // Looks at finished lines only: text after the last line break is not examined, so a line that
    // is still being written does not match.
    for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view text = std::string_view(log).substr(start, end - start);
        if (text.starts_with(line.begins) && text.ends_with(line.ends))
            return true;
    }
    return false;
}

TEST_CASE("the run waits once for each file that another program holds, and for nothing that no wait mends")
{
    // Below the driver's folder, in folders of their own.
    const std::wstring deep[] = {L"drv0\\a\\b\\c\\f0.bin", L"drv0\\a\\b\\d\\f1.bin"};
    // Beginnings of log messages. The rest of each line, with the path, is matched separately
    // through logline_t, so the folder in between does not matter.
    constexpr std::string_view WAITS = "Waiting for another program to let go of '";
    constexpr std::string_view UNREMOVED = "ERROR in tree_remove(): cannot remove '";
    constexpr std::string_view UNMOVED = "ERROR in ledger_moveaside(): cannot move '";
    constexpr std::string_view LEFT = "ERROR in workfolder_clean(): '";
    const struct {
        const char *what;
        std::vector<std::wstring> held; ///< Below TEMP's QVR.
        DWORD sharing;
        holding_t holding;
        int waits;
        uint32_t exitcode;
        std::vector<logline_t> told;
    } cases[] = {
        {"a scanner reads the user's INF while it waits under its other name",
         {L"drv0\\d0.inf.kfwold"},
         FILE_SHARE_READ,
         HOLD_MOMENT,
         1,
         1,
         {{WAITS, "QVR\\drv0\\d0.inf.kfwold'"}}},
        {"an indexer reads the journal as the run writes it",
         {L"kfw.journal"},
         FILE_SHARE_READ | FILE_SHARE_WRITE,
         HOLD_MOMENT,
         1,
         1,
         {{WAITS, "QVR\\kfw.journal'"}}},
        // Each level above them would otherwise go down to them again, and wait again.
        {"two of the run's files, four folders down, are read through the clean-up",
         {deep[0], deep[1]},
         FILE_SHARE_READ,
         HOLD_THROUGH,
         2,
         1,
         {{UNREMOVED, "QVR\\drv0\\a\\b\\c\\f0.bin'"},
          {UNREMOVED, "QVR\\drv0\\a\\b\\d\\f1.bin'"},
          {LEFT, " in all)"}}},
        // Their deletion waits until they are let go of, and keeps their folders from going.
        {"the same files are held with delete sharing",
         {deep[0], deep[1]},
         FILE_SHARE_READ | FILE_SHARE_DELETE,
         HOLD_THROUGH,
         2,
         1,
         {{UNREMOVED, "QVR\\drv0\\a\\b\\c'"}, {UNREMOVED, "QVR\\drv0\\a\\b\\d'"}, {LEFT, " in all)"}}},
        {"the user's INF is held for the whole run",
         {L"drv0\\d0.inf"},
         FILE_SHARE_READ,
         HOLD_WHOLE,
         1,
         0x80010000,
         {{"ERROR with MoveFileExW:[32]", ""}, {UNMOVED, "QVR\\drv0\\d0.inf' out of the way"}}},
        {"the user's drv0 may not be changed",
         {},
         0,
         HOLD_NONE,
         0,
         0x80010000,
         {{"ERROR in retry_move(): the rights on '", "forbid the move, which no wait mends"},
          {"ERROR with MoveFileExW:[5]", ""},
          {UNMOVED, "' out of the way"}}},
    };
    // In the expected lines, 32 is the Windows error for a sharing violation, which passes once
    // the holder lets go, and 5 is access denied, which waiting does not change.
    for (const auto &[what, held, sharing, holding, waits, exitcode, told] : cases) {
        INFO(std::string(what));
        const workspace_t workspace;
        // The driver's files with the two deep ones added. They are packed here because lay_driver
        // takes no extra files.
        lay_driverfiles({{deep[0], "the archive's"}, {deep[1], "the archive's"}});
        REQUIRE(program_run({L"-7z", L"a", L"drivers\\d0.7z", L".\\packed\\*"}).exitcode == 0);
        const launch_t launch = fakenewdev_launch();
        // Nor does the run use up a name of the user's that its journal might have taken.
        tree_t mine = users;
        mine[L"kfw.journal.kfwtmp"] = "mine";
        lay_tree(L"temp\\QVR", mine);
        // In these two cases the user's file cannot be moved aside, so no installation is ever
        // reached. The test must not wait for one, and the obstacle has to stand before the run
        // starts.
        const bool before = holding == HOLD_WHOLE || holding == HOLD_NONE;
        fakenewdev_hold(32, 0, !before);

        std::vector<HANDLE> holders;
        const auto hold = [&] {
            for (const std::wstring &path : held) {
                holders.push_back(CreateFileW((L"temp\\QVR\\" + path).c_str(), GENERIC_READ, sharing, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
                REQUIRE(holders.back() != INVALID_HANDLE_VALUE);
            }
        };
        // std::exchange leaves the vector empty, so the second call after the run closes nothing
        // twice where the handles were already let go.
        const auto letgo = [&] {
            for (HANDLE holder : std::exchange(holders, {}))
                CloseHandle(holder);
        };
        std::optional<testimmutable_t> locked;
        // Only after lay_tree has made the folder. It is reset before the trees are compared and
        // before the workspace goes.
        if (holding == HOLD_NONE)
            locked.emplace(L"temp\\QVR\\drv0");
        if (before)
            hold();
        {
            const program_t run(run_arguments(L"run"), launch);
            if (!before) {
                REQUIRE(wait_until([] { return !fakenewdev_call(32, 0).empty(); }));
                // The files exist only once the run has extracted, and they must be held before
                // the installation is released, or the clean-up could be done with them first.
                hold();
                fakenewdev_hold(32, 0, false);
            }
            if (holding == HOLD_MOMENT) {
                // Ends as well when the run has exited, so a run that never waits fails on the
                // count below and not by running out of time.
                const auto says = [&] {
                    return count_of(program_log(L"logs\\run"), WAITS) > 0 || !program_isrunning(&run);
                };
                CHECK(wait_until(says));
                letgo();
            }
            CHECK_MESSAGE(program_wait(&run) == exitcode, program_log(L"logs\\run"));
        }
        letgo();
        locked.reset();
        const std::string log = program_log(L"logs\\run");
        // An exact count: two held files make two waits, and a repeated attempt at the same file
        // would make it more.
        CHECK_MESSAGE(count_of(log, WAITS) == waits, log);
        for (const logline_t &line : told)
            CHECK_MESSAGE(log_hasline(log, line), line.begins, "...", line.ends);

        // What stayed is listed for the next run, which leaves nothing of either.
        if (holding == HOLD_THROUGH) {
            // With delete sharing the files vanish as soon as the handles are closed above, but
            // the folders remain, so the next run has something to clear in either case.
            CHECK(path_exists(L"temp\\QVR\\drv0\\a\\b"));
            const outcome_t next = program_run(run_arguments(L"next"), launch);
            CHECK_MESSAGE(next.exitcode == 1, program_log(L"logs\\next"));
            CHECK(contains(program_log(L"logs\\next"), "Undoing what an earlier run left in '"));
        }
        CHECK(tree_of(L"temp\\QVR") == mine);
    }
}
