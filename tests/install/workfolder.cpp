/*
 * Takes work folders through claim, write and clean-up on real files, and checks that what the
 * user had is as it was. A run gets its folder from workfolder_at or workfolder_default, claims
 * each path before it writes there, which sets aside what stands in the way, and ends with
 * workfolder_clean. Tests of killed runs lay out the files and the journal by hand instead and let
 * workfolder_enter undo them. The current folder, TEMP and the folder options belong to the whole
 * process, so tests change them through objects that put them back at the end of their scope.
 */
#include "install/workfolder.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "staging.h"
#include "support/drive.h"
#include "support/logcapture.h"
#include "support/program.h"
#include "support/savedoptions.h"
#include "support/tree.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <filesystem>
#include <utility>

// The claim has to come first: it notes the path and moves the user's entry out of the way, and a
// write without it would overwrite that. REQUIRE stops the test on a refusal, so that nothing is
// written through a link. The root ends in a backslash, hence the plain joining.
static void run_writes(workfolder_t *folder, const std::wstring &relative)
{
    REQUIRE(workfolder_claim(folder, relative));
    write_file(folder->root + relative, "from the run");
}

TEST_CASE("from a folder that existed, only what the run added is removed")
{
    const workspace_t workspace;
    write_file(L"mine\\letter.txt", "mine");
    write_file(L"mine\\net\\same.inf", "mine");
    // The name that `same.inf` would get when set aside is taken by the user, so the run has to
    // use another and leave this file as it is.
    write_file(L"mine\\net\\same.inf.kfwold", "mine");
    workfolder_t folder = workfolder_at(L"mine\\");
    // `net\Same.inf` and `net\same.inf` are one file to Windows. The second claim must not set
    // aside what the run itself wrote under the first, or that would come back as if it were the
    // user's.
    for (const wchar_t *file : {L"top.inf", L"NET\\new.inf", L"net\\Same.inf", L"net\\same.inf",
                                L"sound\\a\\1.inf", L"sound\\2.inf"})
        run_writes(&folder, file);
    // Windows refuses to delete a read-only file, so the clean-up has to deal with the attribute,
    // or `sound` would stay.
    SetFileAttributesW(L"mine\\sound\\a\\1.inf", FILE_ATTRIBUTE_READONLY);

    workfolder_clean(&folder);
    for (const wchar_t *kept : {L"mine\\letter.txt", L"mine\\net\\same.inf", L"mine\\net\\same.inf.kfwold"})
        CHECK(read_file(kept) == "mine");
    // Two entries are the user's own pair, so neither `new.inf` nor a further name for something
    // set aside is left over.
    CHECK(folder_list(L"mine\\net").size() == 2);
    for (const wchar_t *gone : {L"mine\\top.inf", L"mine\\net\\new.inf", L"mine\\sound"})
        CHECK_FALSE(path_exists(gone));
}

TEST_CASE("a folder that the run created goes whole with its empty parents, unless one of ours lies in it")
{
    const workspace_t workspace;
    workfolder_t folder = workfolder_at(L"shared\\empty\\run");
    run_writes(&folder, L"net\\a.inf");
    // No claim was made for this file, yet it goes, because the root did not exist before the run
    // and is removed with all its contents. `shared` is also new, but `other.txt` keeps it from
    // being empty.
    write_file(L"shared\\empty\\run\\setup.log", "from an installer");
    write_file(L"shared\\other.txt", "somebody's");
    workfolder_clean(&folder);
    CHECK_FALSE(path_exists(L"shared\\empty"));
    CHECK(path_exists(L"shared\\other.txt"));

    // Unless the program has come to keep a folder of its own in it meanwhile.
    const savedoptions_t options;
    folder = workfolder_at(L"made\\run");
    run_writes(&folder, L"net\\a.inf");
    // The option changes after the claims, so the clean-up has to look at its value at that moment
    // and not at one remembered from the start.
    index_dir = L"made\\run\\indexes";
    write_file(index_dir + L"\\pack.bin", "an index");
    workfolder_clean(&folder);
    CHECK(read_file(index_dir + L"\\pack.bin") == "an index");
    // With an index inside, the root is no longer removed whole, but what the run claimed in it
    // still is.
    CHECK_FALSE(path_exists(L"made\\run\\net"));
}

TEST_CASE("a drive's root is never the run's own, even while the drive is away")
{
    // An empty `missing` means that no level of the path counts as one the run will make. Without
    // this exception an absent `Q:\` would look like a folder yet to be created, and the clean-up
    // would take the whole drive for the run's.
    for (const wchar_t *path : {L"C:\\", L"C:", L"Q:\\", L"\\\\nowhere\\share"})
        CHECK(workfolder_at(path).missing.empty());
    // To Windows a bare `C:` means the current folder of that drive, so the backslash has to be
    // added.
    CHECK(workfolder_at(L"C:").root == L"C:\\");
}

TEST_CASE("TEMP's folder keeps what was in it before the run, and goes when the run leaves it empty")
{
    // `left` names just the top level: in the third case the run's `net\new.inf` goes and the
    // user's `net\old.inf` stays, which leaves `net`. In the last case the user's `new.inf` is set
    // aside for the run's and has to come back with its old contents.
    const struct {
        bool existed;
        std::vector<std::wstring> before;
        std::vector<std::wstring> left; ///< In the folder; empty when it is gone.
    } cases[] = {
        {false, {}, {}},
        {true, {}, {}},
        {true, {L"net\\old.inf"}, {L"net"}},
        {true, {L"new.inf", L"notes.txt"}, {L"new.inf", L"notes.txt"}},
    };
    for (const auto &[existed, before, left] : cases) {
        const workspace_t workspace;
        // TEMP ends in a backslash here and has none in the other tests. Both spellings have to
        // lead to the same `QVR`.
        const stagedvariable_t temp(L"TEMP", workspace.path + L"\\temp\\");
        if (existed)
            mkdir_r(L"temp\\QVR");
        for (const std::wstring &file : before)
            write_file(L"temp\\QVR\\" + file, "from before");
        workfolder_t folder = workfolder_default();
        for (const wchar_t *file : {L"new.inf", L"net\\new.inf", L"sound\\a\\1.inf", L"install64.exe"})
            run_writes(&folder, file);
        workfolder_clean(&folder);

        CHECK(path_exists(L"temp\\QVR") == !left.empty());
        // An empty list would not tell a folder that is gone from one that is merely empty, hence
        // the check before it.
        CHECK(list_folder(L"temp\\QVR") == left);
        for (const std::wstring &file : before)
            CHECK(read_file(L"temp\\QVR\\" + file) == "from before");
    }
}

TEST_CASE("without TEMP the default folder is Windows' choice, and what lies in it is not taken for ours")
{
    const workspace_t workspace;
    const stagedvariable_t temp(L"TEMP", L"");
    // Windows looks at TMP first when asked for the folder of temporary files, so its choice is
    // known to be the workspace.
    const stagedvariable_t tmp(L"TMP", workspace.path);
    write_file(L"QVR\\letter.txt", "mine");
    workfolder_t folder = workfolder_default();
    CHECK(folder.root == workspace.path + L"\\QVR\\");
    // Nothing was claimed, so there is nothing to take away, although the folder bears the name of
    // the default one.
    workfolder_clean(&folder);
    CHECK(path_exists(L"QVR\\letter.txt"));
}

TEST_CASE("nothing is written or deleted through a link")
{
    const workspace_t workspace;
    const stagedvariable_t temp(L"TEMP", workspace.path);
    write_file(L"precious\\letter.txt", "mine");
    write_file(L"QVR\\old.inf", "from before");
    REQUIRE(stage_junction(L"QVR\\net", L"precious"));

    workfolder_t folder = workfolder_default();
    // `net` leads to `precious`, so a write to `net\a.inf` would create `precious\a.inf`. The
    // refusal has to come at the claim, before anything is moved or written.
    CHECK_FALSE(workfolder_claim(&folder, L"net\\a.inf"));
    workfolder_clean(&folder);
    CHECK(path_exists(L"precious\\letter.txt"));
    CHECK(path_exists(L"QVR\\old.inf"));
}

TEST_CASE("a link in the place of the default folder is taken away, or else nothing goes through it")
{
    const workspace_t workspace;
    const stagedvariable_t temp(L"TEMP", workspace.path);
    write_file(L"precious\\letter.txt", "mine");
    REQUIRE(stage_junction(L"QVR", L"precious"));

    // Windows removes such a link, Wine cannot.
    workfolder_t folder = workfolder_default();
    // Both outcomes are right: the claim succeeds where the link could be replaced by a real
    // folder, and fails where it could not. Either way `precious` holds its one letter afterwards.
    if (workfolder_claim(&folder, L"net\\a.inf"))
        write_file(folder.root + L"net\\a.inf", "from the run");
    CHECK(folder_list(L"precious").size() == 1);
    workfolder_clean(&folder);
    CHECK(read_file(L"precious\\letter.txt") == "mine");
}

TEST_CASE("TEMP's folder, made by the run, goes only in part where the program has come to work in it")
{
    const workspace_t workspace;
    const savedoptions_t options;
    mkdir_r(L"temp");
    const stagedvariable_t temp(L"TEMP", workspace.path + L"\\temp");
    const std::wstring ours = workspace.path + L"\\temp\\QVR\\";
    const std::wstring elsewhere = drive_hostspelling(workspace.path + L"\\temp") + L"\\QVR\\";
    std::wstring current; // Stands for the current folder.
    // `spelling` is what the option is set to, and `path` is the same folder as the checks name
    // it. They differ in letter case, in the drive through which the folder is reached, or in the
    // `\\?\` prefix, and the clean-up has to recognise the folder in each of them.
    const struct {
        std::wstring *folder;
        std::wstring spelling;
        std::wstring path;
        // Whether `QVR` goes altogether. `temp\QVR_logs` begins with the same letters but lies
        // beside the folder, so it must not hold it back: a comparison of bare prefixes would fail
        // here.
        bool whole;
    } cases[] = {
        {&index_dir, L"temp\\QVR\\indexes\\QVR", L"temp\\QVR\\indexes\\QVR", false},
        {&output_dir, L"temp\\qvr\\txt", L"temp\\QVR\\txt", false},
        {&log_dir_expanded, L"temp\\QVR", L"temp\\QVR", false},
        {&data_dir, elsewhere + L"tools\\QVR", ours + L"tools\\QVR", false},
        {&current, elsewhere + L"stick", ours + L"stick", false},
        {&index_dir, L"\\\\?\\" + ours + L"net\\indexes", ours + L"net\\indexes", false},
        {&log_dir_expanded, L"temp\\QVR_logs", L"temp\\QVR_logs", true},
    };
    for (const auto &[folder, spelling, path, whole] : cases) {
        INFO(text_narrow(spelling));
        const std::wstring previous = std::exchange(*folder, spelling);
        workfolder_t default_folder = workfolder_default();
        run_writes(&default_folder, L"net\\a.inf");
        run_writes(&default_folder, L"sound\\b.inf");
        // The program makes its folder, and puts something in it.
        write_file(path + L"\\notes.txt", "mine");
        if (folder == &current)
            REQUIRE(SetCurrentDirectoryW(spelling.c_str()));
        workfolder_clean(&default_folder);
        // The checks use relative paths, which need the workspace as the current folder again.
        // Windows also refuses to remove a folder that is some process's current one, which would
        // hinder the removal at the end of the loop.
        REQUIRE(SetCurrentDirectoryW(workspace.path.c_str()));

        CHECK(read_file(path + L"\\notes.txt") == "mine");
        CHECK(path_exists(ours) == !whole);
        CHECK_FALSE(path_exists(ours + L"sound"));
        // Checked apart from `net`, which has to stay in the case where the indexes lie in it.
        CHECK_FALSE(path_exists(ours + L"net\\a.inf"));
        *folder = previous;
        // The next case needs a `QVR` that its own run creates, so the rest of this one has to go.
        // With the error code, a failure to remove it does not throw.
        std::error_code ignored;
        std::filesystem::remove_all(ours, ignored);
    }
}

/// Writes the journal as a run leaves it.
static void write_journal(const std::wstring &folder, std::initializer_list<std::wstring_view> records)
{
    // In memory U+FEFF is the bytes FF FE on Windows, the mark that journal_decode asks for. The
    // records are written unchecked, so a test can also leave one that the parser refuses.
    std::wstring text = L"\uFEFFKFW journal 1\n";
    for (const std::wstring_view record : records)
        text += std::wstring(record) + L'\n';
    write_file(folder + L"\\kfw.journal",
               std::string_view(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t)));
}

/// A workspace that is TEMP, with the log captured.
struct tempbed_t {
    // Has to be declared before `temp`, which takes its path. Members are destroyed in reverse
    // order, so TEMP is put back before the workspace goes.
    workspace_t workspace;
    logcapture_t log;
    stagedvariable_t temp{L"TEMP", workspace.path};
};

TEST_CASE("what a killed run left is undone by the next run, and what it had no part in stays")
{
    const tree_t mine = {{L"drv0\\d0.inf", "mine"}, {L"drv0\\notes.txt", "mine"}};
    // `aside` and `made` are written before the deed, so a run can die with the record there and
    // nothing done, as in "before its move". A file can likewise be back without a `back` record.
    // The next run therefore has to go by what it finds on the disk as well as by the journal.
    const struct {
        const char *moment;
        tree_t left;
        std::initializer_list<std::wstring_view> journal;
        // Empty stands for `QVR` itself being gone, as in the case where `levels 1` marks the
        // folder as made by the run.
        tree_t after;
    } cases[] = {
        {"while it installs",
         {{L"drv0\\d0.inf.kfwold", "mine"},
          {L"drv0\\d0.inf", "archive"},
          {L"drv0\\notes.txt", "mine"},
          {L"install64.exe", "helper"},
          {L"example\\x.inf", "archive"},
          {L"example\\empty", EMPTY_FOLDER}},
         {L"made install64.exe", L"made example", L"made example\\x.inf", L"made example\\empty",
          L"aside drv0\\d0.inf\tdrv0\\d0.inf.kfwold", L"made drv0\\d0.inf"},
         mine},
        {"before its move", mine, {L"made example", L"aside drv0\\d0.inf\tdrv0\\d0.inf.kfwold"}, mine},
        {"before it wrote in the place of what it moved",
         {{L"drv0\\d0.inf.kfwold", "mine"}, {L"drv0\\notes.txt", "mine"}},
         {L"aside drv0\\d0.inf\tdrv0\\d0.inf.kfwold", L"made drv0\\d0.inf"},
         mine},
        {"while it put back",
         {{L"drv0\\d0.inf.kfwold", "mine"}, {L"drv0\\notes.txt", "mine"}},
         {L"aside drv0\\d0.inf\tdrv0\\d0.inf.kfwold", L"made drv0\\d0.inf", L"gone drv0\\d0.inf"},
         mine},
        {"once it had put back",
         mine,
         {L"aside drv0\\d0.inf\tdrv0\\d0.inf.kfwold", L"made drv0\\d0.inf", L"gone drv0\\d0.inf"},
         mine},
        {"and the user has put the file back by hand since",
         mine,
         {L"aside drv0\\d0.inf\tdrv0\\d0.inf.kfwold", L"made drv0\\d0.inf"},
         mine},
        {"in a folder that it made",
         {{L"example\\x.inf", "archive"}},
         {L"levels 1", L"made example", L"made example\\x.inf"},
         {}},
        {"in a read-only file and a folder that it made, which now holds the user's",
         {{L"example\\x.inf", "archive"}, {L"example\\later.txt", "mine"}, {L"new\\a.inf", "archive"}},
         {L"made example\\x.inf", L"made new", L"made new\\a.inf"},
         {{L"example\\later.txt", "mine"}}},
        // What stands in the place of the user's file is not the run's, so both stay, and so does the
        // journal, which is written anew without the name of a file of the user's.
        {"before it wrote there, and somebody else has since",
         {{L"drv0\\d0.inf.kfwold", "mine"}, {L"drv0\\d0.inf", "somebody's"}, {L"kfw.journal.kfwtmp", "mine"}},
         {L"aside drv0\\d0.inf\tdrv0\\d0.inf.kfwold"},
         {{L"drv0\\d0.inf.kfwold", "mine"},
          {L"drv0\\d0.inf", "somebody's"},
          {L"kfw.journal.kfwtmp", "mine"},
          {L"kfw.journal", ""}}},
    };
    for (const auto &[moment, left, journal, after] : cases) {
        INFO(moment);
        const workspace_t workspace;
        const logcapture_t log;
        const stagedvariable_t temp(L"TEMP", workspace.path);
        lay_tree(L"QVR", left);
        SetFileAttributesW(L"QVR\\example\\x.inf", FILE_ATTRIBUTE_READONLY);
        write_journal(L"QVR", journal);

        workfolder_t folder = workfolder_default();
        // Entering is what reads the old journal and undoes it. It succeeds even in the last case,
        // where something has to go on waiting. Where the user has put `d0.inf` back by hand, the
        // journal still lists it as made, but no `.kfwold` file is left, so deleting it would
        // destroy the user's only copy.
        CHECK(workfolder_enter(&folder) == ERROR_SUCCESS);
        workfolder_clean(&folder);
        tree_t found = tree_of(L"QVR");
        // Just the last case leaves a journal. Its text is judged by parsing, which has to find
        // the one file still set aside, and is then emptied, because the table gives it no
        // contents.
        if (found.contains(L"kfw.journal")) {
            // What is left waits there still.
            const std::string &bytes = found[L"kfw.journal"];
            const std::optional<std::wstring> text =
                journal_decode({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
            REQUIRE(text);
            const std::optional<journal_t> journal = journal_parse(*text, ledger_key);
            REQUIRE(journal);
            CHECK(journal->displaced.size() == 1);
            found[L"kfw.journal"].clear();
        }
        CHECK(found == after);
        CHECK(path_exists(L"QVR") == !after.empty());
    }
}

TEST_CASE("a journal that a run was killed as it began goes, and the folder is used")
{
    const std::wstring first = L"\uFEFFKFW journal 1\n";
    const std::string whole(reinterpret_cast<const char *>(first.data()), first.size() * sizeof(wchar_t));
    // Two bytes are the mark alone, and nine are the mark, three letters and half of the space
    // after them. The forty zeros are longer than the whole first line, which has 15 units of two
    // bytes, so length alone cannot decide.
    for (const std::string &left :
         {std::string(), whole.substr(0, 2), whole.substr(0, 9), std::string(40, '\0')}) {
        CAPTURE(left.size());
        const workspace_t workspace;
        const stagedvariable_t temp(L"TEMP", workspace.path);
        lay_tree(L"QVR", {{L"kfw.journal", left}, {L"mine.txt", "mine"}});
        workfolder_t folder = workfolder_default();
        // No workfolder_enter comes before this, so the claim has to enter the folder and get rid
        // of the old journal by itself.
        run_writes(&folder, L"example\\x.inf");
        workfolder_clean(&folder);
        CHECK(tree_of(L"QVR") == tree_t{{L"mine.txt", "mine"}});
    }
}

TEST_CASE_FIXTURE(tempbed_t, "a journal that cannot be read leaves the folder as it is, and unused")
{
    const tree_t left = {{L"drv0\\d0.inf", "archive"}, {L"drv0\\d0.inf.kfwold", "mine"}};
    lay_tree(L"QVR", left);
    write_journal(L"QVR", {L"aside drv0\\d0.inf\tdrv0\\d0.inf.kfwold", L"made ..\\..\\Windows"});
    const std::string journal = read_file(L"QVR\\kfw.journal");

    workfolder_t folder = workfolder_default();
    // The second record climbs out of the folder, so the first is not acted on either, although it
    // is sound by itself.
    CHECK(workfolder_enter(&folder) == ERROR_FILE_CORRUPT);
    CHECK_FALSE(workfolder_claim(&folder, L"drv0\\d0.inf"));
    // A clean-up after a refused entry must not touch anything: the two files and the journal make
    // the three entries counted below.
    workfolder_clean(&folder);
    CHECK(contains(logcapture_take(&log), "ERROR in ledger_recall(): cannot read '"));
    CHECK(read_file(L"QVR\\kfw.journal") == journal);
    CHECK(tree_of(L"QVR").size() == 3);
}

TEST_CASE_FIXTURE(tempbed_t, "what cannot be put back waits in the journal, and the next run puts it back")
{
    const tree_t mine = {{L"drv0\\d0.inf", "mine"}};
    lay_tree(L"QVR", mine);

    workfolder_t first = workfolder_default();
    run_writes(&first, L"drv0\\d0.inf");
    run_writes(&first, L"example\\x.inf");
    // Somebody holds what the run wrote open, so that it cannot go.
    HANDLE held =
        CreateFileW(L"QVR\\drv0\\d0.inf", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    // The handle shares reading but not deletion, so `d0.inf` can be neither deleted nor renamed,
    // and the user's file cannot return to its name. `example` is not held and has to go all the
    // same: one failure does not stop the rest.
    workfolder_clean(&first);
    CloseHandle(held);
    const std::string told = logcapture_take(&log);
    CHECK(contains(told, "ERROR in workfolder_restore(): failed to put back '"));
    CHECK(contains(told, "keeps what could not be undone in "));
    CHECK(read_file(L"QVR\\drv0\\d0.inf.kfwold") == "mine");
    CHECK_FALSE(path_exists(L"QVR\\example"));

    workfolder_t next = workfolder_default();
    // By the time this claim succeeds, the journal of the first run has been taken up, and this
    // time nothing holds the file.
    run_writes(&next, L"example\\y.inf");
    workfolder_clean(&next);
    CHECK(tree_of(L"QVR") == mine);
}

/// Enters the folder on a thread of its own, as a second run does, and leaves it again at once.
struct secondrun_t {
    workfolder_t folder;
    // Neither of the two expected results, so a thread that did not get as far as the entry fails
    // the check.
    uint32_t entered = ERROR_INVALID_FUNCTION;
    bool first_was_done = false;
};

static DWORD WINAPI secondrun_enter(void *context)
{
    auto *run = static_cast<secondrun_t *>(context);
    run->entered = workfolder_enter(&run->folder);
    // Looks for the first run's folder straight after the entry. Had the second been let in early,
    // `example` would still be there.
    run->first_was_done = !path_exists(run->folder.root + L"example");
    // Also runs after a cancelled entry, while the first run still owns the folder, and must then
    // leave that run's files alone.
    workfolder_clean(&run->folder);
    return 0;
}

TEST_CASE_FIXTURE(tempbed_t, "a second run waits until the first has cleaned up, and can stop waiting")
{
    workfolder_t first = workfolder_default();
    // The claim enters the folder for the first run, which holds it until its workfolder_clean
    // further down.
    run_writes(&first, L"example\\x.inf");

    const auto start = [](secondrun_t *run) {
        HANDLE thread = CreateThread(nullptr, 0, secondrun_enter, run, 0, nullptr);
        REQUIRE(thread);
        return thread;
    };
    secondrun_t giving_up = {workfolder_default()};
    // Asked while the run waits for its turn. The answer false ends the waiting with
    // ERROR_CANCELLED.
    giving_up.folder.wanted = [] { return false; };
    HANDLE thread = start(&giving_up);
    CHECK(WaitForSingleObject(thread, PROGRAM_DEADLINE_MS) == WAIT_OBJECT_0);
    CloseHandle(thread);
    CHECK(giving_up.entered == ERROR_CANCELLED);

    secondrun_t waiting = {workfolder_default()};
    thread = start(&waiting);
    // Without this wait, the timeout checked next could also come from a thread that has not begun
    // yet.
    REQUIRE(wait_until(
        [&] { return contains(logcapture_take(&log), "Waiting for another run of the program"); }));
    CHECK(WaitForSingleObject(thread, 0) == WAIT_TIMEOUT);
    workfolder_clean(&first);
    CHECK(WaitForSingleObject(thread, PROGRAM_DEADLINE_MS) == WAIT_OBJECT_0);
    CloseHandle(thread);
    CHECK(waiting.entered == ERROR_SUCCESS);
    CHECK(waiting.first_was_done);
    CHECK_FALSE(path_exists(L"QVR"));
}

/// The name by which Windows also knows the entry, such as LONG~LMQ.TXT for longfilename.txt.
static std::wstring short_name(const std::wstring &path)
{
    wchar_t shortname[MAX_PATH] = L"";
    REQUIRE(GetShortPathNameW(path.c_str(), shortname, MAX_PATH));
    const std::wstring_view spelt = shortname;
    const std::wstring name(spelt.substr(spelt.rfind(L'\\') + 1));
    // Where a volume keeps no short names, Windows gives the long one back. The tests would then
    // pass without having tried an alias, so they stop here.
    REQUIRE(name != path.substr(path.rfind(L'\\') + 1));
    return name;
}

TEST_CASE("a folder in a file's way, and what a short name stands for, go aside and come back as they were")
{
    const workspace_t workspace;
    const stagedvariable_t temp(L"TEMP", workspace.path);
    const tree_t mine = {{L"drv0\\d0.sys", EMPTY_FOLDER},
                         {L"drv0\\longfilename.txt", "mine"},
                         {L"drv0\\longfoldername\\notes.txt", "mine"}};
    lay_tree(L"QVR", mine);
    // Both short names are asked for before the run starts, while the user's entries that bear
    // them are still in place.
    const std::wstring file = L"drv0\\" + short_name(L"QVR\\drv0\\longfilename.txt");
    const std::wstring folder_below = L"drv0\\" + short_name(L"QVR\\drv0\\longfoldername") + L"\\a.inf";

    workfolder_t folder = workfolder_default();
    bool existing = false;
    // A folder claimed where a folder stands is shared and not set aside, and `existing` tells the
    // caller so. The next claim is for a file, so there the empty folder `d0.sys` has to make way.
    CHECK(workfolder_claim(&folder, L"drv0", ENTRY_FOLDER, &existing));
    CHECK(existing);
    run_writes(&folder, L"drv0\\d0.sys");
    run_writes(&folder, file);
    run_writes(&folder, folder_below);
    CHECK(read_file(L"QVR\\" + file) == "from the run");
    // The claim named the folder by its short name, but it was set aside under its long one. The
    // whole folder moved, rather than `a.inf` being written in among the user's files.
    CHECK(list_folder(L"QVR\\drv0\\longfoldername.kfwold") == std::vector<std::wstring>{L"notes.txt"});
    workfolder_clean(&folder);
    CHECK(tree_of(L"QVR") == mine);
}

TEST_CASE("nothing is removed or moved through a link, whatever the journal says or the run made")
{
    const workspace_t workspace;
    const stagedvariable_t temp(L"TEMP", workspace.path);
    const tree_t precious = {{L"letter.txt", "mine"}};
    // Acted on blindly, the first two would delete the letter through the link, the third would
    // move it out to `QVR\stolen.txt`, and the last would delete it as the run's own work.
    const std::initializer_list<std::wstring_view> journals[] = {
        {L"made net\\letter.txt"},
        {L"made net", L"made net\\letter.txt"},
        {L"aside stolen.txt\tnet\\letter.txt"},
        {L"aside net\\letter.txt\tnet\\letter.txt.kfwold", L"made net\\letter.txt"},
    };
    for (const auto &journal : journals) {
        const workspace_t inner;
        lay_tree(L"precious", precious);
        mkdir_r(L"QVR");
        REQUIRE(stage_junction(L"QVR\\net", L"precious"));
        write_journal(L"QVR", journal);
        // TEMP has to follow into the inner workspace, or workfolder_default would pick the `QVR`
        // of the outer one, where no link and no journal lie.
        const stagedvariable_t inner_temp(L"TEMP", inner.path);
        workfolder_t folder = workfolder_default();
        CHECK(workfolder_enter(&folder) == ERROR_SUCCESS);
        workfolder_clean(&folder);
        CHECK(tree_of(L"precious") == precious);
        CHECK_FALSE(path_exists(L"QVR\\stolen.txt"));
    }

    // A folder that the run made is swapped for a link while it runs; it is named by its own name and by its
    // short one.
    lay_tree(L"precious", precious);
    workfolder_t folder = workfolder_default();
    run_writes(&folder, L"net\\a.inf");
    CHECK(workfolder_claim(&folder, L"networkcards", ENTRY_FOLDER));
    mkdir_r(L"QVR\\networkcards");
    const std::wstring alias = short_name(L"QVR\\networkcards");
    // RemoveDirectoryW takes only empty folders, so the file has to go before the swap.
    REQUIRE(DeleteFileW(L"QVR\\net\\a.inf"));
    for (const wchar_t *made : {L"QVR\\net", L"QVR\\networkcards"}) {
        REQUIRE(RemoveDirectoryW(made));
        REQUIRE(stage_junction(made, L"precious"));
    }
    // The run has claimed `net` and `networkcards` before, when they were real folders. That must
    // not count any more: each claim has to look at the disk again.
    CHECK_FALSE(workfolder_claim(&folder, L"net\\letter.txt"));
    CHECK_FALSE(workfolder_claim(&folder, L"networkcards", ENTRY_FOLDER));
    CHECK_FALSE(workfolder_claim(&folder, alias, ENTRY_FOLDER));
    workfolder_clean(&folder);
    CHECK(tree_of(L"precious") == precious);
}

TEST_CASE("a short name in a journal never stands for the entry of the user's that has it")
{
    for (const bool with_folder : {true, false}) {
        CAPTURE(with_folder);
        const workspace_t workspace;
        const stagedvariable_t temp(L"TEMP", workspace.path);
        const tree_t mine = {{L"drv0\\longfoldername\\a.inf", "mine"}};
        lay_tree(L"QVR", mine);
        const std::wstring alias = L"drv0\\" + short_name(L"QVR\\drv0\\longfoldername");
        // The run set the user's folder aside for one of its own of the short name, and was killed before it
        // made that. Whatever lists the file alone, too, names no file of the user's.
        REQUIRE(MoveFileW(L"QVR\\drv0\\longfoldername", L"QVR\\drv0\\longfoldername.kfwold"));
        const std::wstring aside = L"aside drv0\\longfoldername\tdrv0\\longfoldername.kfwold";
        // Once the folder is renamed, Windows may let the same short name stand for
        // `longfoldername.kfwold`. The path in `file_made` would then lead to the user's own
        // `a.inf`, and undoing the record would delete it.
        const std::wstring folder_made = L"made " + alias, file_made = L"made " + alias + L"\\a.inf";
        if (with_folder)
            write_journal(L"QVR", {aside, folder_made, file_made});
        else
            write_journal(L"QVR", {aside, file_made});
        workfolder_t folder = workfolder_default();
        CHECK(workfolder_enter(&folder) == ERROR_SUCCESS);
        workfolder_clean(&folder);
        CHECK(tree_of(L"QVR") == mine);
    }
}

TEST_CASE_FIXTURE(tempbed_t, "a journal that cannot be removed at the end still says what has gone")
{
    write_file(L"QVR\\notes.txt", "mine");
    workfolder_t first = workfolder_default();
    run_writes(&first, L"example\\x.inf");
    HANDLE held = CreateFileW(L"QVR\\kfw.journal", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    // The handle shares reading and writing but not deletion, so the journal can still be written
    // to but not removed. The clean-up therefore has to note in it that `example\x.inf` is gone.
    workfolder_clean(&first);
    CloseHandle(held);
    CHECK(contains(logcapture_take(&log), "kfw.journal"));

    // The user puts a file of that name there, which the next run does not take for the first one's.
    write_file(L"QVR\\example\\x.inf", "mine");
    workfolder_t next = workfolder_default();
    CHECK(workfolder_enter(&next) == ERROR_SUCCESS);
    workfolder_clean(&next);
    // The journal is absent from the expected tree, so the second run has removed what the first
    // could not.
    CHECK(tree_of(L"QVR") == tree_t{{L"example\\x.inf", "mine"}, {L"notes.txt", "mine"}});
}

TEST_CASE_FIXTURE(tempbed_t, "a folder that holds what the run wrote is not moved aside")
{
    const tree_t mine = {{L"drv0\\d0.sys\\x.inf", "mine"}};
    lay_tree(L"QVR", mine);
    workfolder_t folder = workfolder_default();
    run_writes(&folder, L"drv0\\d0.sys\\x.inf");
    run_writes(&folder, L"drv0\\d0.sys\\new.inf");
    // A file is claimed where the folder stands. Moving that folder aside would carry off the
    // run's two files and the user's set-aside `x.inf`, and the paths noted for them would lead
    // nowhere.
    CHECK_FALSE(workfolder_claim(&folder, L"drv0\\d0.sys"));
    workfolder_clean(&folder);
    CHECK(contains(logcapture_take(&log), "holds what the run has written, and stays"));
    // The refused claim does not spoil the earlier ones: `new.inf` is gone and the user's `x.inf`
    // is back in its place.
    CHECK(tree_of(L"QVR") == mine);
}
