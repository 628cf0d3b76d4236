#include "foundation/container.h"
#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/retry.h"
#include "foundation/text.h"
#include "support/drive.h"
#include "support/logcapture.h"
#include "support/workspace.h"

#include <Lzma86.h>
#include <doctest/doctest.h>

#include <cerrno>
#include <set>

using namespace std::string_literals;

constexpr int32_t VERSION = 0x0102;

static std::multiset<std::wstring> files_under(const std::wstring &root)
{
    std::multiset<std::wstring> files;
    folder_walk(root, [&](const std::wstring &folder, const std::wstring &name) {
        files.insert(path_join(folder, name).substr(root.size()));
    });
    return files;
}

TEST_CASE("a file is replaced whole or not at all, and no temporary file stays behind")
{
    const workspace_t workspace;
    write_file(L"file", "old and longer");
    CHECK(file_replace(L"file", {bytes_fromtext("new"), {}, bytes_fromtext("\n")}));
    CHECK(read_file(L"file") == "new\n");

    const file_t reader = file_open(L"file", L"rb");
    CHECK(!file_replace(L"file", {bytes_fromtext("refused")}));
    CHECK(errno_str() == L"Permission denied"s);
    CHECK(!file_replace(L"missing\\file", {}));
    CHECK(errno_str() == L"No such file or directory"s);
    CHECK(read_file(L"file") == "new\n");
    CHECK(files_under(L".") == std::multiset{L"\\file"s});

    for (const int unknown : {-1, 0, 15, 43}) {
        errno = unknown;
        CHECK(errno_str() == L"Unknown error"s);
    }
}

/// Another program that holds a file without sharing it, and lets go of it after a moment.
struct briefholder_t {
    HANDLE file;
    HANDLE thread = nullptr;

    explicit briefholder_t(const wchar_t *path)
        : file(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr))
    {
        REQUIRE(file != INVALID_HANDLE_VALUE);
        thread = CreateThread(nullptr, 0, letgo, file, 0, nullptr);
        REQUIRE(thread);
    }
    ~briefholder_t()
    {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    briefholder_t(const briefholder_t &) = delete;
    briefholder_t &operator=(const briefholder_t &) = delete;

    static DWORD WINAPI letgo(void *file)
    {
        Sleep(300);
        CloseHandle(file);
        return 0;
    }
};

TEST_CASE("a file that another program holds for a moment is read and replaced once it lets go")
{
    const workspace_t workspace;
    logcapture_t capture;
    write_file(L"file", "old");
    {
        const briefholder_t holder(L"file");
        buffer_t content;
        CHECK(file_read(L"file", &content));
        CHECK(std::string_view(reinterpret_cast<const char *>(content.data.get()), content.size) == "old");
    }
    {
        const briefholder_t holder(L"file");
        CHECK(file_replace(L"file", {bytes_fromtext("new")}));
    }
    CHECK(read_file(L"file") == "new");
    CHECK(contains(logcapture_take(&capture), "Waiting for another program to let go of 'file'"));
}

TEST_CASE("a file that another program holds is told from a refusal that no wait mends, which fails at once")
{
    const workspace_t workspace;
    logcapture_t capture;
    mkdir_r(L"folder\\inside");
    for (const wchar_t *path : {L"file", L"readonly", L"folder\\inside\\file", L"moved"})
        write_file(path, "mine");
    REQUIRE(SetFileAttributesW(L"readonly", FILE_ATTRIBUTE_READONLY));
    constexpr DWORD ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const struct {
        const wchar_t *holder; ///< Opened for reading with `sharing`, if any.
        DWORD sharing;
        const wchar_t *probed;
        heldas_t as;
        bool held;
    } cases[] = {
        {L"file", FILE_SHARE_READ, L"file", HELD_MOVED, true},
        // Windows renames a file that is shared for deletion, but replaces none that is open.
        {L"file", ALL, L"file", HELD_MOVED, false},
        {L"file", ALL, L"file", HELD_TAKEN, true},
        // Nor does it move a folder while anything in it is open.
        {L"folder\\inside\\file", ALL, L"folder", HELD_MOVED, true},
        {L"folder\\inside", ALL, L"folder", HELD_MOVED, true},
        {nullptr, 0, L"folder", HELD_MOVED, false},
        {nullptr, 0, L"readonly", HELD_TAKEN, false},
        {nullptr, 0, L"missing", HELD_TAKEN, false},
    };
    for (const auto &[holder, sharing, probed, as, held] : cases) {
        INFO(text_narrow(holder ? holder : L"nothing"), " held, ", text_narrow(probed), " probed as ",
             int(as));
        HANDLE file = holder ? CreateFileW(holder, GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                             : INVALID_HANDLE_VALUE;
        CHECK(retry_seenheld(probed, as) == held);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }

    // A folder in the way is no hold: the move fails without waiting, and the log says why.
    CHECK_FALSE(retry_move(L"moved", L"folder", MOVEFILE_REPLACE_EXISTING));
    CHECK(GetLastError() == ERROR_ACCESS_DENIED);
    CHECK(logcapture_take(&capture) == "ERROR in retry_move(): 'folder' is a folder, and is not replaced\n");
}

TEST_CASE("a step on what outlasted its wait once, or on a folder above it, is taken again without waiting")
{
    logcapture_t capture;
    retryheld_t held;
    int tries = 0;
    const auto step = [&] {
        tries++;
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    };
    CHECK_FALSE(retry_step(L"\\\\?\\C:\\QVR\\drv0\\file", step, retry_isheld, &held));
    CHECK(tries > 1);
    CHECK(logcapture_take(&capture) == "Waiting for another program to let go of 'C:\\QVR\\drv0\\file'\n");
    for (const wchar_t *path : {L"C:\\QVR\\DRV0\\FILE", L"C:\\qvr\\drv0", L"\\\\?\\C:\\QVR"}) {
        INFO(text_narrow(path));
        tries = 0;
        CHECK_FALSE(retry_step(path, step, retry_isheld, &held));
        CHECK(GetLastError() == ERROR_SHARING_VIOLATION);
        CHECK(tries == 1);
    }
    // A neighbour still waits, though its name begins the same.
    tries = 0;
    const auto second = [&] { return step() || tries == 2; };
    CHECK(retry_step(L"C:\\QVR\\drv", second, retry_isheld, &held));
    CHECK(tries == 2);
    CHECK(logcapture_take(&capture) == "Waiting for another program to let go of 'C:\\QVR\\drv'\n");
}

TEST_CASE("a write-protected drive is told by any spelling of a path, and only that drive")
{
    const workspace_t workspace;
    const testdrive_t disc(L'R', DRIVE_CDROM, workspace.path);
    for (const wchar_t *path : {L"R:\\a", L"\\\\?\\R:\\a", L"a"})
        CHECK_FALSE(canwrite(path));
    // The current drive is the disc.
    CHECK(canwrite(L"\\\\?\\" + workspace.path));
    CHECK(canwrite(workspace.path));
}

TEST_CASE("folders are made from the top down, and only a real failure is logged")
{
    const workspace_t workspace;
    logcapture_t capture;
    for (const std::wstring &path :
         {L"a\\b\\c"s, L"a\\b\\c\\"s, workspace.path + L"\\d/e", L"C:\\"s, L"C:"s, L"\\\\server\\share\\"s,
          L"\\\\?\\" + workspace.path + L"\\v\\w", L"\\\\?\\UNC\\server\\share\\"s})
        mkdir_r(path);
    CHECK(folder_exists(L"a\\b\\c"));
    CHECK(folder_exists(L"d\\e"));
    CHECK(folder_exists(L"v\\w"));
    CHECK(logcapture_take(&capture) == "");

    write_file(L"a\\file", "");
    mkdir_r(L"a\\file\\f");
    CHECK(logcapture_take(&capture) == "ERROR in mkdir_r(): failed _wmkdir(a\\file)\n"
                                       "ERROR in mkdir_r(): failed _wmkdir(a\\file\\f)\n");
}

TEST_CASE("a walk follows a link to another folder, but not one that leads back")
{
    const std::wstring root = built_path(L"tests/links/root");
    REQUIRE(folder_exists(root + L"\\sub\\back\\sub\\back"));
    CHECK(files_under(root) == std::multiset{L"\\top"s, L"\\sub\\deep"s, L"\\away\\linked"s});
    CHECK(files_under(root + L"\\missing").empty());
}

TEST_CASE("a container gives back its image, whether that packs well, badly or is empty")
{
    const workspace_t workspace;
    std::string noise;
    for (uint32_t state = 1; noise.size() < 50'000; state = state * 1664525 + 1013904223)
        noise += static_cast<char>(state >> 24);

    for (const std::string &image : {""s, "x"s, noise, std::string(4'000'000, '\0')}) {
        for (const bool compressed : {false, true}) {
            REQUIRE(container_write(L"file", VERSION, compressed, bytes_fromtext(image)));
            CHECK(read_file(L"file").starts_with("KZT\2\1\0\0"s + (compressed ? "" : image)));
            buffer_t read;
            REQUIRE(container_read(L"file", VERSION, compressed, &read) == CONTAINER_OK);
            CHECK((bytes_totext(buffer_bytes(&read)) == image));
        }
    }
}

TEST_CASE("an image is packed exactly as the SDK packs it when it chooses the filter itself")
{
    // Calls of one address from many places, which the x86 filter makes all alike.
    std::string calls;
    for (int32_t distance = -5; calls.size() < 5000; distance -= 5)
        calls.append("\xE8").append(reinterpret_cast<const char *>(&distance), sizeof distance);

    for (const auto &[image, filtered] : {std::pair{calls, true}, {"the same with the filter"s, false}}) {
        const bytes_t source = bytes_fromtext(image);
        uint8_t expected[10'000];
        size_t size = sizeof expected;
        REQUIRE(Lzma86_Encode(expected, &size, source.data(), source.size(), 0, 8 << 20, SZ_FILTER_AUTO) ==
                SZ_OK);
        REQUIRE(expected[0] == filtered);
        buffer_t packed;
        REQUIRE(lzma_encode(source, &packed));
        CHECK((bytes_totext(buffer_bytes(&packed)) == bytes_totext({expected, size})));
    }
}

TEST_CASE("a container that is foreign, cut short or announces another size is told apart")
{
    const workspace_t workspace;
    buffer_t image;
    CHECK(container_read(L"file", VERSION, true, &image) == CONTAINER_IOERROR);
    REQUIRE(container_write(L"file", VERSION, true, bytes_fromtext("The image that goes into the file.")));
    const std::string sound = read_file(L"file");
    // The size follows the header, the filter byte and five bytes of LZMA properties.
    const auto announcing = [&](const std::string &size) {
        return std::string(sound).replace(13, size.size(), size);
    };

    const std::pair<std::string, containerresult_t> cases[] = {
        {"", CONTAINER_FOREIGN},
        {"KZX" + sound.substr(3), CONTAINER_FOREIGN},
        {"KZT\1" + sound.substr(4), CONTAINER_OTHERVERSION},
        {sound.substr(0, 5), CONTAINER_DAMAGED},
        {sound.substr(0, 12), CONTAINER_DAMAGED},
        {sound.substr(0, sound.size() - 10), CONTAINER_DAMAGED},
        {announcing("\xFF"), CONTAINER_DAMAGED},
        {announcing("\xFF\xFF\xFF\x3F"), CONTAINER_DAMAGED},
        {announcing("\x22\0\0\0\1"s), CONTAINER_DAMAGED},
    };
    for (const auto &test : cases) {
        CAPTURE(&test - cases);
        write_file(L"file", test.first);
        CHECK(container_read(L"file", VERSION, true, &image) == test.second);
    }
}

TEST_CASE("folders are compared as they lie on disk, by whatever path names them")
{
    const workspace_t workspace;
    mkdir_r(L"temp\\QVR\\mine");
    mkdir_r(L"temp\\QVR2");
    mkdir_r(L"temp\\QVR\\a folder of long name");
    const std::wstring ours = workspace.path + L"\\temp\\QVR";
    wchar_t shortname[MAX_PATH] = L"";
    REQUIRE(GetShortPathNameW((ours + L"\\a folder of long name").c_str(), shortname, MAX_PATH) > 0);
    REQUIRE(std::wstring_view(shortname).find(L'~') != std::wstring_view::npos);
    const testdrive_t drive(L'S', DRIVE_FIXED, ours);
    const struct {
        std::wstring outer;
        std::wstring inner;
        bool contains;
    } cases[] = {
        {ours, ours, true},
        {ours, ours + L"\\mine", true},
        {ours, ours + L"\\mine\\not yet\\made", true},
        {ours, drive_hostspelling(ours + L"\\mine"), true},
        {drive_hostspelling(ours), ours + L"\\mine", true},
        {ours, L"\\\\?\\" + ours + L"\\mine", true},
        {L"\\\\?\\" + ours + L"\\", ours + L"\\mine", true},
        {ours, L"S:\\mine", true},
        {ours + L"\\a folder of long name", shortname, true},
        {shortname, ours + L"\\A FOLDER OF LONG NAME\\x", true},
        {L"S:\\", ours + L"\\mine", true},
        {ours, workspace.path + L"/TEMP/qvr/../QVR/Mine/", true},
        {ours + L"\\mine", ours, false},
        {ours, workspace.path + L"\\temp\\QVR2", false},
        {ours, drive_hostspelling(workspace.path + L"\\temp"), false},
        {ours + L"\\not yet", ours + L"\\not yet", false},
    };
    for (const auto &[outer, inner, contains] : cases) {
        INFO(text_narrow(outer + L" | " + inner));
        CHECK(folder_contains(outer, inner) == contains);
    }
}

TEST_CASE("a folder behind a link of the host's lies where the link leads, and where it stands")
{
    const std::wstring links = built_path(L"tests/links");
    CHECK(folder_contains(links + L"\\outside", links + L"\\root\\away"));
    CHECK(folder_contains(links + L"\\root", links + L"\\root\\away"));
    CHECK_FALSE(folder_contains(links + L"\\root\\away", links + L"\\root"));
}
