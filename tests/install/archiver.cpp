#include "install/archiver.h"

#include "foundation/folder.h"
#include "foundation/text.h"
#include "staging.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <clocale>
#include <set>
#include <vector>

using folders_t = std::vector<std::wstring>;

static std::set<std::wstring> files_under(const std::wstring &root)
{
    std::set<std::wstring> files;
    folder_walk(root, [&](const std::wstring &folder, const std::wstring &name) {
        files.insert((folder + L'\\' + name).substr(root.size() + 1));
    });
    return files;
}

TEST_CASE("every codec extracts, one after another, and the process is left as it was")
{
    const workspace_t workspace;
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    const std::string original = read_file(fixture_path(L"packs/sound/example/sound/exsound.inf"));
    for (const std::wstring codec : {L"LZMA", L"LZMA2", L"Copy", L"BCJ", L"BCJ2", L"PPC", L"IA64", L"ARM",
                                     L"ARMT", L"SPARC", L"Delta", L"Swap2", L"Swap4"}) {
        INFO(text_narrow(codec));
        REQUIRE(archiver_extract(built_path(L"tests/codecs/" + codec + L".7z"), {}, codec) == ARCHIVER_OK);
        CHECK(read_file(codec + L"\\example\\sound\\exsound.inf") == original);
    }
    CHECK(AreFileApisANSI());
    CHECK(std::setlocale(LC_ALL, nullptr) == locale);
}

TEST_CASE("names that look like switches, list files or wildcards are taken literally")
{
    const workspace_t workspace;
    stage_archive(L"-pack.7z", {{L"-oelsewhere\\a", "1"},
                                {L"@list\\b", "2"},
                                {L"two words\\deep\\c", "3"},
                                {L"other\\d", "4"},
                                {L"other\\two words\\e", "5"}});
    const folders_t folders = {L"-oelsewhere\\", L"@list\\", L"two words\\", L"oth*\\", L"x\" \"other\\"};
    CHECK(archiver_extract(L"-pack.7z", folders, L"out\\") == ARCHIVER_OK);
    CHECK(files_under(L"out") ==
          std::set<std::wstring>{L"-oelsewhere\\a", L"@list\\b", L"two words\\deep\\c"});

    CHECK(archiver_extract(L"-pack.7z", folders, L"out*") != ARCHIVER_OK);
    CHECK_FALSE(path_exists(L"out-pack"));
}

TEST_CASE("a list of folders longer than any command line is not cut")
{
    const workspace_t workspace;
    stage_archive(L"pack.7z", {{L"last\\a", "1"}, {L"other\\b", "2"}});
    folders_t folders;
    for (int i = 0; i < 400; i++)
        folders.push_back(text_format(L"%0100d\\", i));
    folders.emplace_back(L"last\\");
    CHECK(archiver_extract(L"pack.7z", folders, L"out") == ARCHIVER_OK);
    CHECK(files_under(L"out") == std::set<std::wstring>{L"last\\a"});
}

TEST_CASE("the root stands for the whole archive, and no entry gets out of the destination")
{
    const workspace_t workspace;
    stage_archive(L"pack.7z", {{L"root.inf", "1"},
                               {L"..\\up", "2"},
                               {L"net\\..\\..\\around", "3"},
                               {workspace.path + L"\\absolute", "4"}});
    std::set<std::wstring> claimed;
    const archiverhooks_t hooks = {.claim = [&](const wchar_t *path, bool) {
        return claimed.insert(path).second ? ARCHIVER_CLAIM_NEW : ARCHIVER_CLAIM_REFUSED;
    }};
    CHECK(archiver_extract(L"pack.7z", folders_t{L"net\\", L""}, L"out", hooks) == ARCHIVER_OK);
    CHECK(claimed.size() == 4);
    CHECK(files_under(L"out") == claimed);
    CHECK(folder_list(L".").size() == 2);
}

TEST_CASE("the hooks follow an extraction, and can stop it or refuse a file")
{
    const workspace_t workspace;
    stage_archive(L"pack.7z", {{L"a", std::string(1000, 'a')}, {L"b", std::string(500, 'b')}});
    uint64_t total = 0;
    uint64_t completed = 0;
    uint64_t limit = UINT64_MAX;
    archiverhooks_t hooks = {
        .settotal = [&](uint64_t bytes) { total = bytes; },
        .setcompleted = [&](uint64_t bytes) { return (completed = bytes) < limit ? S_OK : E_ABORT; }};
    CHECK(archiver_extract(L"pack.7z", {}, L"whole", hooks) == ARCHIVER_OK);
    CHECK(total == 1500);
    CHECK(completed == 1500);

    limit = 1;
    CHECK(archiver_extract(L"pack.7z", {}, L"stopped", hooks) == ARCHIVER_STOPPED);
    CHECK(files_under(L"stopped").size() < 2);

    hooks = {.claim = [](const wchar_t *path, bool) {
        return *path == L'b' ? ARCHIVER_CLAIM_NEW : ARCHIVER_CLAIM_REFUSED;
    }};
    CHECK(archiver_extract(L"pack.7z", {}, L"refused", hooks) == ARCHIVER_FATAL);
    CHECK(files_under(L"refused") == std::set<std::wstring>{L"b"});
}

TEST_CASE("an encrypted, a cut and a missing archive are fatal errors, without a prompt")
{
    const workspace_t workspace;
    write_file(L"cut.7z", read_file(built_path(L"tests/packs/sound.7z")).substr(0, 200));
    for (const std::wstring &archive : folders_t{built_path(L"tests/encrypted.7z"), L"cut.7z", L"missing.7z"})
        CHECK(archiver_extract(archive, {}, L"out") == ARCHIVER_FATAL);
}

static FILETIME filetime_of(const std::wstring &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    REQUIRE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    return data.ftLastWriteTime;
}

TEST_CASE("extracting deletes nothing that an archive asks to, and leaves a folder that is there as it was")
{
    const workspace_t workspace;
    // A differential archive holds what is new and, for what has gone since the first one, a deletion.
    write_file(L"src\\drv0\\victim.txt", "first");
    mkdir_r(L"src\\drv0\\emptyuser");
    REQUIRE(SetCurrentDirectoryW(L"src"));
    REQUIRE(archiver_run(folders_t{L"a", L"-bso0", L"..\\base.7z", L"drv0"}) == ARCHIVER_OK);
    REQUIRE(DeleteFileW(L"drv0\\victim.txt"));
    REQUIRE(RemoveDirectoryW(L"drv0\\emptyuser"));
    write_file(L"drv0\\d0.inf", "new");
    REQUIRE(SetFileAttributesW(L"drv0", FILE_ATTRIBUTE_SYSTEM));
    constexpr FILETIME YEAR_2001 = {.dwLowDateTime = 0xA2B3C000, .dwHighDateTime = 0x01C07373};
    {
        HANDLE folder = CreateFileW(L"drv0", FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        REQUIRE(folder != INVALID_HANDLE_VALUE);
        CHECK(SetFileTime(folder, nullptr, nullptr, &YEAR_2001));
        CloseHandle(folder);
    }
    REQUIRE(archiver_run(folders_t{L"u", L"-bso0", L"..\\base.7z", L"-u-", L"-up0q3r2x2y2z0w2!..\\diff.7z",
                                   L"drv0"}) == ARCHIVER_OK);
    REQUIRE(SetCurrentDirectoryW(workspace.path.c_str()));

    for (const bool existing : {false, true}) {
        CAPTURE(existing);
        const std::wstring out = existing ? L"mine" : L"new";
        if (existing) {
            write_file(L"mine\\drv0\\victim.txt", "mine");
            mkdir_r(L"mine\\drv0\\emptyuser");
        }
        std::vector<std::wstring> claimed;
        const archiverhooks_t hooks = {.claim = [&](const wchar_t *path, bool folder) {
            claimed.emplace_back(path);
            return folder && existing ? ARCHIVER_CLAIM_EXISTING : ARCHIVER_CLAIM_NEW;
        }};
        CHECK(archiver_extract(L"diff.7z", {}, out, hooks) == ARCHIVER_OK);
        std::ranges::sort(claimed);
        CHECK(claimed == std::vector<std::wstring>{L"drv0", L"drv0\\d0.inf"});
        CHECK(read_file(out + L"\\drv0\\d0.inf") == "new");
        CHECK(path_exists(L"mine\\drv0\\emptyuser") == existing);
        CHECK(path_exists(L"mine\\drv0\\victim.txt") == existing);
        const bool system = GetFileAttributesW((out + L"\\drv0").c_str()) & FILE_ATTRIBUTE_SYSTEM;
        CHECK(system == !existing);
        const FILETIME written = filetime_of(out + L"\\drv0");
        CHECK((CompareFileTime(&YEAR_2001, &written) == 0) == !existing);
    }
}
