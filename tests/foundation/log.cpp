/*
 * Checks what is written to the log and where. Some cases start a real log file in a workspace and
 * read it back, the others take the lines from a logcapture_t, which hands out each text once and
 * so can serve several steps. Flags, verbosity, the error count and the times are globals, so a
 * case sets the ones it depends on before it logs.
 */
#include "foundation/log.h"

#include "foundation/options.h"
#include "foundation/system.h"
#include "support/logcapture.h"
#include "support/savedoptions.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <regex>

TEST_CASE("a log file is named for the time and the computer, and has a first and a last line")
{
    const workspace_t workspace;
    std::wstring folder = L"new\\logs";
    log_start(&folder);
    // Each # comes out as a space, which gives the two at the start of the line and the second one
    // before the 1.
    log("##%ws, %S and port #%d\n", L"Wide", L"wide", 1);
    log_stop();
    // The pattern below has to match the whole file and ends at "stop logging", so a line written
    // after log_stop would fail it.
    log("too late");

    CHECK(std::regex_match(timestamp, std::wregex(LR"(\d{4}_\d\d_\d\d__\d\d_\d\d_\d\d__.+_)")));
    CHECK(std::regex_match(
        read_file(L"new\\logs\\" + timestamp + L"log.txt"),
        std::regex(R"(\{start logging\n.+ \(.+\)\n\n  Wide, wide and port  1\n\}stop logging)")));
}

TEST_CASE("without a log file its folder is still made")
{
    const workspace_t workspace;
    const savedoptions_t options;
    // FLAG_NOSTAMP keeps the time out of the file name; with a stamped name the search for a plain
    // log.txt would prove nothing.
    flags = FLAG_NOLOGFILE | FLAG_NOSTAMP;
    std::wstring folder = L"logs";
    log_start(&folder);
    log_stop();
    CHECK(path_exists(L"logs"));
    CHECK(!path_exists(L"logs\\log.txt"));
}

TEST_CASE("a log that cannot be created moves under TEMP")
{
    const workspace_t workspace;
    const savedoptions_t options;
    flags = FLAG_NOSTAMP;
    // A file of that name keeps the folder from being made, which forces the move.
    write_file(L"logs", "a file in the folder's way");

    const std::wstring temp = system_getenv(L"TEMP");
    SetEnvironmentVariableW(L"TEMP", workspace.path.c_str());
    std::wstring folder = L"logs";
    log_start(&folder);
    log_stop();
    SetEnvironmentVariableW(L"TEMP", temp.c_str());

    // log_start writes the folder that it settled on back through its argument.
    CHECK(folder == workspace.path + L"\\QVR_logs");
    CHECK(read_file(L"QVR_logs\\log.txt").starts_with("{start logging\n"));
}

TEST_CASE("each channel follows its own verbosity bit, and a silenced error still counts")
{
    const savedoptions_t options;
    logcapture_t capture;
    const std::pair<uint32_t, std::string> cases[] = {
        {0, "file\n"}, {LOG_VERBOSE_LOG_ERR, "file\nerror\n"}, {LOG_VERBOSE_LOG_CON, "file\nprogress\n"}};
    for (const auto &test : cases) {
        verbose = test.first;
        log("file\n");
        log_err("error\n");
        log_con("progress\n");
        // None of the three cases lets the times through, so this call must add no text.
        log_times();
        CHECK(logcapture_take(&capture) == test.second);
    }

    // The last case left LOG_VERBOSE_LOG_ERR off, so the next error is counted without a line. Had
    // it been logged, the final check would find two.
    const int32_t before = error_count;
    print_error(ERROR_ACCESS_DENIED, L"Call()");
    CHECK(error_count == before + 1);
    verbose = LOG_VERBOSE_LOG_ERR;
    // 0x2FFFFFFF is 805306367 in decimal. The system has no message for it, hence the empty
    // quotes.
    print_error(0x2FFFFFFF, L"Call()");
    CHECK(logcapture_take(&capture) == "ERROR with Call():[805306367]''\n");
}

TEST_CASE("a line that is too long is cut")
{
    logcapture_t capture;
    log("%s%ws", std::string(10'000, 'a').c_str(), std::wstring(10'000, L'b').c_str());
    // 10000 + 6383 = 16383 characters are kept, so the cut falls inside the wide argument.
    CHECK(logcapture_take(&capture) == std::string(10'000, 'a') + std::string(6383, 'b'));
}

TEST_CASE("a line that is cut still ends with its line break, so that the next one starts a line of its own")
{
    logcapture_t capture;
    const std::string longest(LOG_LINE_MAX - 1, 'a');
    // "Unknown argument '" takes 18 characters, so the second case keeps 18 letters fewer and
    // loses its closing quote. The third has LOG_LINE_MAX - 2 letters and a line break, which just
    // fits and must stay whole.
    const struct {
        const char *format;
        std::string text;
        std::string logged;
    } cases[] = {
        {"%s\n", std::string(20'000, 'a'), longest + "\n"},
        {"Unknown argument '%s'\n", std::string(20'000, 'a'),
         "Unknown argument '" + longest.substr(18) + "\n"},
        {"%s\n", longest.substr(1), longest.substr(1) + "\n"},
        // A part of a line gets no break of its own.
        {"%s", std::string(20'000, 'a'), longest},
        {"%s\n", "", "\n"},
    };
    for (const auto &test : cases) {
        CAPTURE(std::string(test.format));
        log(test.format, test.text.c_str());
        log("next\n");
        CHECK(logcapture_take(&capture) == test.logged + "next\n");
    }

    // Text that the code page lacks is formatted and cut another way.
    log_err("%ws\n", std::wstring(20'000, L'\u0416').c_str());
    CHECK(logcapture_take(&capture) == std::string(LOG_LINE_MAX - 1, '?') + "\n");
}

TEST_CASE("a name with letters that the code page lacks does not cost the rest of its line")
{
    logcapture_t capture;
    log("%d%% of %s '%ws' and %-4S|%c\n", 5, "caf\xE9", L"a\u0416\u4E2Dz", L"\u0416", '.');
    // One question mark stands for each lacking letter, and %-4S pads the replaced text to four
    // characters.
    CHECK(logcapture_take(&capture) == "5% of caf\xE9 'a?\?z' and ?   |.\n");
}

TEST_CASE("the report of times shows what the parallel stages saved as a negative rest")
{
    logcapture_t capture;
    error_count = 9;
    // The number in brackets is 250 - 100 - 200 - 3 = -53: stages that overlap add up to more than
    // the startup around them.
    time_devicescan = 100, time_indexes = 200, time_matcher = 3, time_startup = 250;
    time_sysinfo = 4, time_indexsave = 5, time_indexprint = 6, time_total = 7000, time_test = 8;
    log_times();
    CHECK(logcapture_take(&capture) == "Times\n"
                                       "  devicescan:     100 (9 errors)\n"
                                       "  indexes:        200\n"
                                       "  matcher:          3\n"
                                       "  startup:        250 (-53)\n"
                                       "  sysinfo:          4\n"
                                       "  indexsave:        5\n"
                                       "  indexprint:       6\n"
                                       "  total:         7000\n"
                                       "  test:             8\n");
}
