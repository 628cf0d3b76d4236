#include "install/workfolder.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "staging.h"
#include "support/drive.h"
#include "support/savedoptions.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <filesystem>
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

TEST_CASE("TEMP's folder keeps what was in it before the run, and goes when the run leaves it empty")
{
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
        CHECK(list_folder(L"temp\\QVR") == left);
        for (const std::wstring &file : before)
            CHECK(read_file(L"temp\\QVR\\" + file) == "from before");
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
    const struct {
        std::wstring *folder;
        std::wstring spelling;
        std::wstring path;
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
        REQUIRE(SetCurrentDirectoryW(workspace.path.c_str()));

        CHECK(read_file(path + L"\\notes.txt") == "mine");
        CHECK(path_exists(ours) == !whole);
        CHECK_FALSE(path_exists(ours + L"sound"));
        CHECK_FALSE(path_exists(ours + L"net\\a.inf"));
        *folder = previous;
        std::error_code ignored;
        std::filesystem::remove_all(ours, ignored);
    }
}
