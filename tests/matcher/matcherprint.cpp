/*
 * Prints a matcher made from two devices and two packs into a captured log and compares whole
 * rows, padding included, so a change of width, order or number format in a column fails the test.
 * The same matcher is then printed with its log flag cleared, which must leave the log empty.
 */
#include "matcher/matcherprint.h"

#include "driverpacks/entry.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "support/logcapture.h"
#include "support/world.h"

#include <doctest/doctest.h>

TEST_CASE("the log lists each device's candidates in columns that line up")
{
    const savedoptions_t options;
    const testbundle_t bundle(
        {.devices = {{.hardwareids = {L"X\\1", L"X\\LONGER"}, .problem = PROBLEM_NODRIVER}, {}}},
        {{L"a.7z",
          {{.ids = {"X\\1"}, .description = "Best", .date = "06/05/2012", .decorations = {"NTamd64"}}}},
         {L"longer.7z",
          {{.ids = {"X\\LONGER"},
            .folder = "7x64\\",
            .name = "b.inf",
            .version = "10.20.30.40",
            .osattr = ""}}}});
    // The checksum follows from the generated INF, so it is computed here, not written out; %8X
    // pads a short one with spaces to eight places.
    const auto checksum = [&](int candidate) {
        return text_format("%8X", hwidmatch_getinfchecksum(&bundle.matcher.hwids[candidate]));
    };

    logcapture_t log;
    matcher_print(&bundle.matcher);
    const std::string lines = logcapture_take(&log);
    CAPTURE(lines);
    CHECK(lines.starts_with("\n{matcher_print[devices=2,hwids=3]\nDeviceInfo\n"));
    CHECK(contains(
        lines, "DriverInfo\n  NoDriver\n"
               "  2 | 00FF0000 |  5.06.2012 | 100 | 0 |  10 | models.ntamd64 | drivers\\a.7z      | " +
                   checksum(0) +
                   " | example\\example.inf | Example Devices |     2.0.0.0 | X\\1      | Best          \n"
                   "  1 | 00FF0001 | 15.06.2012 |  10 | 7 |  10 | models.nt      | drivers\\longer.7z | " +
                   checksum(1) +
                   " | 7x64\\b.inf          | Example Devices | 10.20.30.40 | X\\LONGER | Example driver\n"
                   "\nDeviceInfo\n"));
    // The second device has no IDs, so no candidate rows follow its heading.
    CHECK(lines.ends_with("DriverInfo\n  NoDriver\n\n}matcher_print\n\n"));

    verbose &= ~LOG_VERBOSE_MATCHER;
    matcher_print(&bundle.matcher);
    // This also relies on the first logcapture_take having emptied the capture.
    CHECK(logcapture_take(&log) == "");
}
