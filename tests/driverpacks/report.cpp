#include "driverpacks/report.h"

#include "driverpacks/packs.h"
#include "foundation/log.h"
#include "support/infs.h"

#include <doctest/doctest.h>
#include <windows.h>

#include <regex>

static std::string with_crlf(const std::string &text)
{
    return std::regex_replace(text, std::regex("\n"), "\r\n");
}

TEST_CASE_FIXTURE(stick_t, "a report lists each INF with its copies, its sections, its IDs and their counts")
{
    write_file(L"drivers\\a.inf", "[Version]\nCatalogFile=a.cat\nClass=Net\nDriverVer=02/03/2010,1.2.3.4\n"
                                  "[Manufacturer]\nMaker=S,NTamd64,Foo,NT.6.1\nOther=T,NTamd64\n"
                                  "[S]\nPlain=Gone,id0\n"
                                  "[S.NTamd64]\nNo IDs=Inst\nTwo=Inst,id1,id2\n"
                                  "[S.Foo]\nOdd=Gone,id3\n"
                                  "[T.NTamd64]\nMore=Inst,id4\n"
                                  "[Inst.NT]\nFeatureScore=0x0A\n");
    write_file(L"drivers\\a.cat", catalog_bytes("2:6.1"));
    write_file(L"drivers\\b\\b.inf", "[x]\n");
    write_file(L"drivers\\b\\c.inf", "; A copy\n[x]\n");
    stick_load(this);
    collection_print(&collection);

    const std::string rest_of_copy = "    date\t\t\t0/0/-1\n    version\t\t\t-1.0.0.0\n"
                                     "  Decors:\n    plain          0\n\n";
    CHECK(
        read_file(L"reports\\unpacked.txt") ==
        with_crlf("drivers\\unpacked.7z (3 inf files)\n"
                  "  \\a.inf (260 bytes)\n"
                  "    date\t\t\t3/2/2010\n"
                  "    version\t\t\t1.2.3.4\n"
                  "    class                       Net\n"
                  "    catalogfile                 a.cat\n"
                  "      2:6.1\n"
                  "      {Maker}\n"
                  "        [s]\n"
                  "          ID0                                               Gone                \tPlain\n"
                  "          feature:FF                                        {missing}           \n\n"
                  "        [s.ntamd64]\n"
                  "          ID1                                               Inst                \tTwo\n"
                  "          feature:A                                         inst.nt             \n\n"
                  "       1  ID2                                               Inst                \tTwo\n"
                  "          feature:A                                         inst.nt             \n\n"
                  "!!![s.foo]\n"
                  "        [s.foo]\n"
                  "          ID3                                               Gone                \tOdd\n"
                  "          feature:FF                                        {missing}           \n\n"
                  "        [s.nt.6.1]\n"
                  "      {Other}\n"
                  "        [t]\n"
                  "        [t.ntamd64]\n"
                  "          ID4                                               Inst                \tMore\n"
                  "          feature:A                                         inst.nt             \n\n"
                  "  Decors:\n"
                  "    plain          1\n"
                  "    nt.6.1         0\n"
                  "    ntamd64        3\n\n"
                  "  b\\b.inf (4 bytes)\n**b\\c.inf\n" +
                  rest_of_copy + "  b\\c.inf (13 bytes)\n**b\\b.inf\n" + rest_of_copy + "  HWIDS:5/5\n"));
}

TEST_CASE_FIXTURE(stick_t, "a loaded pack is reported as the built one was, even when another report fails")
{
    write_file(L"drivers\\a.7z", fixture_archive());
    stick_run(this);
    collection_print(&collection);
    CHECK(read_file(L"reports\\unpacked.txt") ==
          with_crlf("drivers\\unpacked.7z (0 inf files)\n  HWIDS:1/0\n"));
    const std::string built = read_file(L"reports\\a.txt");
    CHECK(built.ends_with("  HWIDS:3/3\r\n"));

    REQUIRE(DeleteFileW(L"reports\\a.txt"));
    REQUIRE(DeleteFileW(L"reports\\unpacked.txt"));
    REQUIRE(CreateDirectoryW(L"reports\\unpacked.txt", nullptr));
    stick_load(this);
    collection_print(&collection);
    CHECK(logcapture_take(&capture).starts_with("ERROR in driverpack_print()"));
    CHECK(read_file(L"reports\\a.txt") == built);
}

TEST_CASE_FIXTURE(stick_t, "the log has the number of IDs in each pack")
{
    write_file(L"drivers\\a.7z", fixture_archive());
    write_file(L"drivers\\a.inf", testinf_text({.ids = {"ID"}}));
    stick_run(this);
    for (const uint32_t bits : {0u, uint32_t{LOG_VERBOSE_DRP}}) {
        verbose = bits;
        collection_printstats(&collection);
    }
    CHECK(logcapture_take(&capture) ==
          "Driverpacks\n       1  drivers\\unpacked.7z\n       3  drivers\\a.7z\n  Sum: 4\n\n");
}

TEST_CASE_FIXTURE(stick_t, "packs whose names give one report share its file, and neither loses its report")
{
    write_file(L"drivers\\sub\\x.7z", fixture_archive());
    write_file(L"drivers\\x_sub.7z", fixture_archive());
    write_file(L"reports\\x_sub.txt", "an old report\n");
    stick_run(this);
    collection_print(&collection);
    const std::string shared = read_file(L"reports\\x_sub.txt");
    CHECK_MESSAGE(contains(shared, "drivers\\sub\\x.7z (4 inf files)\r\n"), shared);
    CHECK_MESSAGE(contains(shared, "drivers\\x_sub.7z (4 inf files)\r\n"), shared);
    CHECK_FALSE(contains(shared, "an old report"));
}
