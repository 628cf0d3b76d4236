#include "driverpacks/indexfile.h"

#include "driverpacks/entry.h"
#include "driverpacks/packs.h"
#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/options.h"

#include <doctest/doctest.h>
#include <windows.h>

#include <set>
#include <utility>

using namespace std::string_literals;
using names_t = std::set<std::wstring>;

const std::string HEADER = "KZT\3\2\0\0"s;

static names_t index_names()
{
    names_t names;
    for (const folderentry_t &entry : folder_list(L"indexes"))
        names.insert(entry.name);
    return names;
}

TEST_CASE_FIXTURE(stick_t, "an index file is named for its archive and subfolder, and holds the image")
{
    flags &= ~FLAG_LZMA;
    for (const wchar_t *path :
         {L"drivers\\DP LAN.7z", L"drivers\\old\\x y\\DP LAN.7z", L"drivers\\\u0416.7z"})
        write_file(path, fixture_archive());
    CHECK(contains(stick_run(this), "Indexing drivers\\?.7z\n"));
    CHECK(index_names() == names_t{L"DP_LAN.bin", L"DP_LAN_old_x_y.bin", L"\u0416.bin"});
    CHECK(read_file(L"indexes\\DP_LAN.bin") == HEADER + pack_image(stick_pack(this, L"drivers\\DP LAN.7z")));
    CHECK(!contains(stick_run(this), "Indexing"));
}

TEST_CASE_FIXTURE(stick_t, "an index file that is damaged or of another kind is rebuilt from the archive")
{
    write_file(L"drivers\\a.7z", fixture_archive());
    flags &= ~FLAG_LZMA;
    stick_run(this);
    const std::string uncompressed = read_file(L"indexes\\a.bin");
    flags |= FLAG_LZMA | FLAG_REINDEX;
    stick_run(this);
    const std::string sound = read_file(L"indexes\\a.bin");

    const std::string cases[] = {
        "",
        HEADER,
        "KZT\2" + sound.substr(4),
        sound.substr(0, sound.size() / 2),
        std::string(sound).replace(13, 4, "\xFF\xFF\xFF\x7F"),
        std::string(sound).replace(30, 8, "garbled!"),
        uncompressed,
    };
    for (const std::string &damaged : cases) {
        CAPTURE(&damaged - cases);
        write_file(L"indexes\\a.bin", damaged);
        stick_run(this);
        CHECK(progress.front() == "reading drivers\\a.7z 0/1 0");
        CHECK(pack_summary(stick_pack(this, L"drivers\\a.7z")) == FIXTURE_SUMMARY);
        CHECK(read_file(L"indexes\\a.bin") == sound);
    }
}

TEST_CASE_FIXTURE(stick_t, "reindexing lasts for one load, and a file that cannot be replaced stays whole")
{
    write_file(L"drivers\\a.7z", fixture_archive(L"unsafe"));
    stick_run(this);
    const std::string old = read_file(L"indexes\\a.bin");
    write_file(L"drivers\\a.7z", fixture_archive());
    {
        const file_t reader = file_open(L"indexes\\a.bin", L"rb");
        flags |= FLAG_REINDEX;
        CHECK(contains(stick_run(this), "ERROR in driverpack_saveindex()"));
    }
    CHECK(pack_summary(stick_pack(this, L"drivers\\a.7z")) == FIXTURE_SUMMARY);
    CHECK(index_names() == names_t{L"a.bin"});
    CHECK(read_file(L"indexes\\a.bin") == old);
    CHECK(!contains(stick_run(this), "Indexing"));
}

TEST_CASE_FIXTURE(stick_t, "a pack that is loaded after its folder has moved tells where it lies now")
{
    write_file(L"drivers\\sub\\a.7z", fixture_archive());
    stick_run(this);

    std::wstring root = L"drivers";
    for (const std::wstring &moved : {L"d"s, L"Drives2"s, workspace.path + L"\\a much longer name"}) {
        REQUIRE(MoveFileW(std::exchange(root, moved).c_str(), moved.c_str()));
        CHECK(!contains(stick_run(this, root), "Indexing"));
        const entryref_t entry = {collection_packs(&collection).back(), 0};
        CHECK(hwidmatch_getpackpath(&entry) == root + L"\\sub");
        CHECK(hwidmatch_getpackname(&entry) == L"a.7z"s);
        CHECK(pack_summary(entry.drp) == FIXTURE_SUMMARY);
    }
}

TEST_CASE_FIXTURE(stick_t, "cleaning deletes only index files, and only those that no pack owns")
{
    write_file(L"drivers\\Owned.7z", fixture_archive());
    write_file(L"drivers\\removed.7z", fixture_archive());
    stick_run(this);
    REQUIRE(DeleteFileW(L"drivers\\removed.7z"));
    REQUIRE(MoveFileW(L"drivers\\Owned.7z", L"drivers\\OWNED.7z"));
    write_file(L"indexes\\older.BIN", "KZT\2\2\0\0"s);

    write_file(L"indexes\\firmware.bin", "somebody's file");
    write_file(L"indexes\\empty.bin", "");
    write_file(L"indexes\\computer.snp", HEADER);
    write_file(L"indexes\\copy.bin.bak", HEADER);
    write_file(L"indexes\\folder.bin\\inner.bin", HEADER);

    stick_run(this);
    CHECK(index_names() == names_t{L"Owned.bin", L"firmware.bin", L"empty.bin", L"computer.snp",
                                   L"copy.bin.bak", L"folder.bin"});
    CHECK(path_exists(L"indexes\\folder.bin\\inner.bin"));
}

TEST_CASE_FIXTURE(stick_t, "with the current folder for index files, cleaning leaves the user's files alone")
{
    index_folder = L".";
    write_file(L"drivers\\a.7z", fixture_archive());
    write_file(L"drivers\\removed.7z", fixture_archive());
    stick_run(this);
    REQUIRE(DeleteFileW(L"drivers\\removed.7z"));
    write_file(L"photo.bin", "somebody's file");
    write_file(L"notes.txt", HEADER);

    stick_run(this);
    CHECK(list_folder(L".") == std::vector<std::wstring>{L"a.bin", L"drivers", L"indexes", L"notes.txt",
                                                         L"photo.bin", L"reports"});
    CHECK(!contains(stick_run(this), "Indexing"));
}

TEST_CASE_FIXTURE(stick_t, "with an extra folder no index file is read, written or deleted")
{
    write_file(L"drivers\\a.7z", fixture_archive(L"unsafe"));
    write_file(L"drivers\\b.7z", fixture_archive());
    stick_run(this);
    const std::string ours = read_file(L"indexes\\a.bin");

    write_file(L"extra\\a.7z", fixture_archive());
    CHECK(stick_run(this, L"extra", true) == "Indexing extra\\a.7z\n");
    CHECK(pack_summary(stick_pack(this, L"extra\\a.7z")) == FIXTURE_SUMMARY);
    CHECK(index_names() == names_t{L"a.bin", L"b.bin"});
    CHECK(read_file(L"indexes\\a.bin") == ours);
}

TEST_CASE_FIXTURE(stick_t, "archives whose index files would have one name never get each other's drivers")
{
    write_file(L"drivers\\a b.7z", fixture_archive());
    stick_run(this);
    write_file(L"drivers\\B\\a.7z", fixture_archive(L"unsafe"));
    for (int run = 0; run < 2; run++) {
        stick_run(this);
        CHECK(pack_summary(stick_pack(this, L"drivers\\a b.7z")) == FIXTURE_SUMMARY);
        CHECK(pack_summary(stick_pack(this, L"drivers\\B\\a.7z")) == "safe..inf EXAMPLE\\SAFE \n");
    }
}

TEST_CASE_FIXTURE(stick_t, "the index of the loose files is kept only on request, and then stands for them")
{
    write_file(L"drivers\\a.inf", "[Manufacturer]\nM=S\n[S]\nD=I,id\n");
    flags |= FLAG_KEEPUNPACKEDINDEX;
    stick_run(this);
    CHECK(index_names() == names_t{L"unpacked.bin"});

    write_file(L"drivers\\a.inf", "[Manufacturer]\nM=S\n[S]\nD=I,changed\n");
    flags |= FLAG_REINDEX;
    stick_run(this);
    CHECK(pack_summary(stick_pack(this, L"drivers\\unpacked.7z")) == "\\a.inf ID \n");

    flags &= ~FLAG_KEEPUNPACKEDINDEX;
    stick_run(this);
    CHECK(pack_summary(stick_pack(this, L"drivers\\unpacked.7z")) == "\\a.inf CHANGED \n");
    CHECK(index_names().empty());
}
