/*
 * Runs viruscheck() on a workspace folder that poses as a drive of a chosen type, and reads the
 * result from the visible flags of three fixed rows of the driver list. The first two tests go
 * through warnings_on, which builds a new world for each check, so that no warning carries over to
 * the next. The last test keeps one world throughout, since it is about a warning that outlasts
 * its cause.
 */
#include "app/viruscheck.h"

#include "support/drive.h"
#include "support/logcapture.h"
#include "support/workspace.h"
#include "support/world.h"

#include <doctest/doctest.h>

using namespace std::string_literals;

constexpr wchar_t DRIVE_LETTER = L'V';

// One digit each for the autorun, recycler and hidden-folder warnings.
static std::string warnings_shown()
{
    std::string digits;
    for (const drvitem_t &row : manager_rows(manager_cur).subspan(FIXEDITEM_VIRUS_AUTORUN, 3))
        digits += std::to_string(row.visible);
    return digits;
}

static std::string warnings_on(const workspace_t &workspace, UINT type)
{
    const world_t world({});
    const testdrive_t drive(DRIVE_LETTER, type, workspace.path);
    // From a subfolder, a relative name would miss what the tests put in the root, so the check
    // must look in the root itself.
    write_file(L"below\\file.txt", "");
    REQUIRE(SetCurrentDirectoryW(L"below"));
    viruscheck();
    return warnings_shown();
}

TEST_CASE("an autorun file is a warning unless its marker stands in its first 4095 bytes of text")
{
    const workspace_t workspace;
    const std::string marker = "[NOT_A_VIRUS]";
    // The marker has 13 characters. After 4082 spaces it ends at byte 4095 and counts; after 4083
    // its closing bracket is byte 4096 and it does not. The s suffix keeps the NUL in the string,
    // where the text ends before the marker.
    const std::pair<std::string, std::string> cases[] = {
        {"", "100"},
        {marker, "000"},
        {std::string(4095 - marker.size(), ' ') + marker, "000"},
        {std::string(4096 - marker.size(), ' ') + marker, "100"},
        {"\0"s + marker, "100"},
    };
    CHECK(warnings_on(workspace, DRIVE_FIXED) == "000");
    for (const auto &[content, expected] : cases) {
        write_file(L"autorun.inf", content);
        CHECK(warnings_on(workspace, DRIVE_FIXED) == expected);
    }
    // The last case left a file that warns on a fixed drive, so the drive type alone accounts for
    // this.
    CHECK(warnings_on(workspace, DRIVE_CDROM) == "000");
}

// Wine takes a name that begins with a period for hidden, whatever the host's file system can store.
TEST_CASE("unmarked recycler and hidden folders are warnings on a removable drive alone")
{
    const workspace_t workspace;
    logcapture_t log;
    write_file(L".file", "");
    write_file(L"System Volume Information\\x", "");
    SetFileAttributesW(L"System Volume Information", FILE_ATTRIBUTE_HIDDEN);
    CHECK(warnings_on(workspace, DRIVE_REMOVABLE) == "000");

    for (const std::wstring folder : {L"RECYCLER", L".one", L".two"})
        write_file(folder + L"\\x", "");
    CHECK(warnings_on(workspace, DRIVE_FIXED) == "000");
    CHECK(warnings_on(workspace, DRIVE_REMOVABLE) == "011");
    // The capture spans all three checks so far, so the fixed drive must have logged no hidden
    // folder either.
    CHECK(logcapture_take(&log) ==
          "VIRUS_WARNING: hidden folder '.one'\nVIRUS_WARNING: hidden folder '.two'\n");

    write_file(L"RECYCLER\\not_a_virus.txt", "");
    write_file(L".one\\not_a_virus.txt", "");
    CHECK(warnings_on(workspace, DRIVE_REMOVABLE) == "001");
    write_file(L".two\\not_a_virus.txt", "");
    CHECK(warnings_on(workspace, DRIVE_REMOVABLE) == "000");
}

TEST_CASE("a file that appears in the root is checked at once, and its warning stays")
{
    const workspace_t workspace;
    const world_t world({});
    const testdrive_t drive(DRIVE_LETTER, DRIVE_FIXED, workspace.path);
    viruscheck_start();
    write_file(L"autorun.inf", "[autorun]");
    CHECK(wait_until([] {
        // An alertable sleep, even of zero length, lets APCs queued to this thread run between two
        // looks at the rows.
        SleepEx(0, TRUE);
        return warnings_shown() == "100";
    }));
    viruscheck_stop();

    write_file(L"autorun.inf", "[NOT_A_VIRUS]");
    viruscheck();
    CHECK(warnings_shown() == "100");
}
