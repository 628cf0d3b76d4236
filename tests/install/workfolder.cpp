#include "install/workfolder.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "staging.h"
#include "support/savedoptions.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <utility>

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
    write_file(L"mine\\net\\same.inf.kfwold", "mine");
    workfolder_t folder = workfolder_at(L"mine\\");
    for (const wchar_t *file : {L"top.inf", L"NET\\new.inf", L"net\\Same.inf", L"net\\same.inf",
                                L"sound\\a\\1.inf", L"sound\\2.inf"})
        run_writes(&folder, file);
    SetFileAttributesW(L"mine\\sound\\a\\1.inf", FILE_ATTRIBUTE_READONLY);

    workfolder_clean(&folder);
    for (const wchar_t *kept : {L"mine\\letter.txt", L"mine\\net\\same.inf", L"mine\\net\\same.inf.kfwold"})
        CHECK(read_file(kept) == "mine");
    CHECK(folder_list(L"mine\\net").size() == 2);
    for (const wchar_t *gone : {L"mine\\top.inf", L"mine\\net\\new.inf", L"mine\\sound"})
        CHECK_FALSE(path_exists(gone));
}

TEST_CASE("a folder that the run created goes whole with its empty parents, unless one of ours lies in it")
{
    const workspace_t workspace;
    workfolder_t folder = workfolder_at(L"shared\\empty\\run");
    run_writes(&folder, L"net\\a.inf");
    write_file(L"shared\\empty\\run\\setup.log", "from an installer");
    write_file(L"shared\\other.txt", "somebody's");
    workfolder_clean(&folder);
    CHECK_FALSE(path_exists(L"shared\\empty"));
    CHECK(path_exists(L"shared\\other.txt"));

    // Unless the program has come to keep a folder of its own in it meanwhile.
    const savedoptions_t options;
    folder = workfolder_at(L"made\\run");
    run_writes(&folder, L"net\\a.inf");
    index_dir = L"made\\run\\indexes";
    write_file(index_dir + L"\\pack.bin", "an index");
    workfolder_clean(&folder);
    CHECK(read_file(index_dir + L"\\pack.bin") == "an index");
    CHECK_FALSE(path_exists(L"made\\run\\net"));
}

TEST_CASE("a drive's root is never the run's own, even while the drive is away")
{
    for (const wchar_t *path : {L"C:\\", L"C:", L"Q:\\", L"\\\\nowhere\\share"})
        CHECK(workfolder_at(path).missing.empty());
    CHECK(workfolder_at(L"C:").root == L"C:\\");
}

TEST_CASE("the default folder goes whole, unless driverpacks overlap with it")
{
    const workspace_t workspace;
    const stagedvariable_t temp(L"TEMP", workspace.path + L"\\temp\\");
    const struct {
        const wchar_t *driverpacks;
        bool kept;
    } cases[] = {{L"drivers", false},
                 {L"temp\\QVR2", false},
                 {L"temp\\qvr", true},
                 {L"temp/QVR/net", true},
                 {L".", true}};
    for (const auto &[driverpacks, kept] : cases) {
        write_file(L"temp\\QVR\\net\\old.inf", "from before");
        workfolder_t folder = workfolder_default();
        workfolder_spare(&folder, driverpacks);
        run_writes(&folder, L"new.inf");
        workfolder_clean(&folder);
        CHECK(path_exists(L"temp\\QVR") == kept);
        CHECK(path_exists(L"temp\\QVR\\net\\old.inf") == kept);
        CHECK_FALSE(path_exists(L"temp\\QVR\\new.inf"));
    }
}

TEST_CASE("without TEMP the default folder is Windows' choice, and what lies in it is not taken for ours")
{
    const workspace_t workspace;
    const stagedvariable_t temp(L"TEMP", L"");
    const stagedvariable_t tmp(L"TMP", workspace.path);
    write_file(L"QVR\\letter.txt", "mine");
    workfolder_t folder = workfolder_default();
    CHECK(folder.root == workspace.path + L"\\QVR\\");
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
    CHECK_FALSE(workfolder_claim(&folder, L"net\\a.inf"));
    workfolder_clean(&folder);
    CHECK(path_exists(L"precious\\letter.txt"));
    CHECK_FALSE(path_exists(L"QVR\\old.inf"));
}

TEST_CASE("a link in the place of the default folder is taken away, or else nothing goes through it")
{
    const workspace_t workspace;
    const stagedvariable_t temp(L"TEMP", workspace.path);
    write_file(L"precious\\letter.txt", "mine");
    REQUIRE(stage_junction(L"QVR", L"precious"));

    // Windows removes such a link, Wine cannot.
    workfolder_t folder = workfolder_default();
    if (workfolder_claim(&folder, L"net\\a.inf"))
        write_file(folder.root + L"net\\a.inf", "from the run");
    CHECK(folder_list(L"precious").size() == 1);
    workfolder_clean(&folder);
    CHECK(read_file(L"precious\\letter.txt") == "mine");
}

TEST_CASE("the default folder goes only in part where the program is run from it or works in it")
{
    const workspace_t workspace;
    const savedoptions_t options;
    const stagedvariable_t temp(L"TEMP", workspace.path + L"\\temp");
    const std::wstring ours = workspace.path + L"\\temp\\QVR\\";
    std::wstring current; // Stands for the current folder.
    const struct {
        std::wstring *folder;
        const wchar_t *path;
        bool whole;
    } cases[] = {
        {&index_dir, L"temp\\QVR\\indexes\\QVR", false}, {&output_dir, L"temp\\qvr\\txt", false},
        {&log_dir_expanded, L"temp\\QVR", false},        {&data_dir, L"temp\\QVR\\tools\\QVR", false},
        {&current, L"temp\\QVR\\stick", false},          {&log_dir_expanded, L"temp\\QVR_logs", true},
    };
    for (const auto &[folder, path, whole] : cases) {
        INFO(text_narrow(path));
        write_file(ours + L"notes.txt", "mine");
        const std::wstring previous = std::exchange(*folder, path);
        if (folder == &current) {
            mkdir_r(path);
            REQUIRE(SetCurrentDirectoryW(path));
        }
        workfolder_t default_folder = workfolder_default();
        run_writes(&default_folder, L"net\\a.inf");
        workfolder_clean(&default_folder);
        *folder = previous;
        REQUIRE(SetCurrentDirectoryW(workspace.path.c_str()));

        CHECK(path_exists(ours + L"notes.txt") == !whole);
        CHECK_FALSE(path_exists(ours + L"net"));
    }
}
