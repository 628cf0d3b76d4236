#include "driverpacks/indeximage.h"

#include "driverpacks/catalog.h"
#include "driverpacks/packs.h"
#include "support/infs.h"

#include <doctest/doctest.h>

using namespace std::string_literals;

constexpr char INF[] = "[Version]\r\nClass=Net\r\nCatalogFile=a.cat\r\nDriverVer=02/03/2010,1.2.3.4\r\n"
                       "[Manufacturer]\r\nMaker=Models,NTx86\r\n"
                       "[Models.NTx86]\r\nOne=Inst,id1,id2\r\nOne=Gone,id1,id3\r\n"
                       "[Inst.NT]\r\nFeatureScore=F6\r\n";

static std::string words(std::initializer_list<int32_t> values)
{
    return {reinterpret_cast<const char *>(values.begin()), values.size() * sizeof(int32_t)};
}

// Where the pieces of the image begin, each after its header.
constexpr size_t INFS = 8;
constexpr size_t MANUFACTURERS = INFS + 132 + 8;
constexpr size_t MODELS = MANUFACTURERS + 16 + 8;
constexpr size_t IDS = MODELS + 48 + 8;
constexpr size_t TEXT = IDS + 48 + 8;
constexpr int32_t TEXT_SIZE = 111;
constexpr size_t HASH = TEXT + TEXT_SIZE + 12;

/// The index of INF as "f\a.inf" in "d\p.7z", with its catalog, worked out by hand.
static std::string handbuilt_image()
{
    constexpr int32_t ID1 = 0x0B87D819, ID2 = 0x0B87D81A, ID3 = 0x0B87D81B;
    // clang-format off
    return words({132, 1,
                  14, 17,                            // Folder and name
                  0, 23, 0, 27, 0, 0, 0, 0, 0, 0, 0, // Fields
                  0, 0, 0, 105, 0, 0, 0, 0, 0, 0, 0, // Catalogs
                  3, 2, 2010, 1, 2, 3, 4,            // DriverVer
                  187, 13702}) +                     // Size and checksum
           words({16, 1,  0, 33, 96, 2}) +
           words({48, 2,  0, 1, 52, 56, 61, 0xF6,  0, 1, 52, 77, 82, 0xFF}) +
           words({48, 4,  0, 0, 69,  0, 1, 73,  1, 0, 69,  1, 1, 92}) +
           words({TEXT_SIZE, 0}) +
           /*   0 */ "d\0\0\0p\0.\0" "7\0z\0\0\0"s +
           /*  14 */ "f\\\0a.inf\0Net\0a.cat\0"s +
           /*  33 */ "Maker\0models\0ntx86\0"s +
           /*  52 */ "One\0Inst\0inst.nt\0ID1\0ID2\0"s +
           /*  77 */ "Gone\0{missing}\0ID3\0"s +
           /*  96 */ words({39, 46}) + '\0' +
           /* 105 */ "2:6.1\0"s +
           words({2, 64, 4,  ID1, 0, 2, 4,  ID2, 1, -1, 4,  ID1, 2, 3, 4,  ID3, 3, -1, 4});
    // clang-format on
}

static bool loads(driverpack_t *pack, const std::string &image)
{
    return driverpack_loadimage(pack, bytes_fromtext(image));
}

TEST_CASE("an index image is laid out byte for byte as index files have it")
{
    lonepack_t pack;
    pack_addinf(&pack, INF);
    driverpack_parsecat(&pack, "f\\", "a.cat", bytes_fromtext(catalog_bytes("2:6.1")));
    driverpack_genhashes(&pack);
    CHECK(pack_image(&pack) == handbuilt_image());

    lonepack_t loaded;
    REQUIRE(loads(&loaded, handbuilt_image()));
    CHECK(pack_image(&loaded) == handbuilt_image());
    CHECK(pack_lookup(&loaded, "ID1") == std::vector{0, 2});
    CHECK(pack_lookup(&loaded, "ID4").empty());
}

TEST_CASE("the hash has half as many buckets as there are IDs, but one for a single ID")
{
    const std::pair<std::string, int32_t> cases[] = {{"", 0}, {",a", 1}, {",a,b,c,d,e,f,g", 3}};
    for (const auto &test : cases) {
        lonepack_t pack;
        pack_addinf(&pack, "[Manufacturer]\nM=S\n[S]\nD=I" + test.first + "\n");
        driverpack_genhashes(&pack);
        lonepack_t loaded;
        REQUIRE(loads(&loaded, pack_image(&pack)));
        CHECK(loaded.indexes.size == test.second);
        CHECK(pack_lookup(&loaded, "A").size() == (test.second ? 1 : 0));
    }
}

TEST_CASE("an image with any index, offset, terminator or path that is unsound is refused")
{
    const struct {
        std::string damage;
        size_t at;
        std::string bytes;
    } cases[] = {
        {"INF count", INFS - 4, words({2})},
        {"INF folder", INFS, words({TEXT_SIZE})},
        {"INF name", INFS + 4, words({-1})},
        {"last field", INFS + 48, words({TEXT_SIZE})},
        {"last catalog", INFS + 92, words({INT32_MIN})},
        {"manufacturer's INF", MANUFACTURERS, words({1})},
        {"manufacturer's name", MANUFACTURERS + 4, words({TEXT_SIZE})},
        {"parts across the end", MANUFACTURERS + 8, words({TEXT_SIZE - 7})},
        {"part count that overflows", MANUFACTURERS + 12, words({0x40000001})},
        {"second part", TEXT + 100, words({TEXT_SIZE})},
        {"model's manufacturer", MODELS + 24, words({-1})},
        {"model's part", MODELS + 4, words({2})},
        {"description", MODELS + 8, words({TEXT_SIZE})},
        {"install section", MODELS + 12, words({TEXT_SIZE})},
        {"found section", MODELS + 16, words({TEXT_SIZE})},
        {"ID's model", IDS + 36, words({2})},
        {"ID's text", IDS + 44, words({TEXT_SIZE})},
        {"last terminator", TEXT + TEXT_SIZE - 1, "x"},
        {"folder that climbs", TEXT + 14, ".."},
        {"folder on a drive", TEXT + 14, "C:"},
        {"name that climbs", TEXT + 17, "../"},
        {"hash value in a bucket", HASH + 4, words({4})},
        {"hash value in a chain", HASH + 52, words({-1})},
        {"hash chain that loops", HASH + 56, words({2})},
        {"bytes after the end", HASH + 64, "x"},
    };
    const std::string sound = handbuilt_image();
    lonepack_t pack;
    REQUIRE(loads(&pack, sound));
    for (const auto &test : cases) {
        CAPTURE(test.damage);
        CHECK(!loads(&pack, std::string(sound).replace(test.at, test.bytes.size(), test.bytes)));
    }
    for (size_t size = 0; size < sound.size(); size++)
        REQUIRE(!loads(&pack, sound.substr(0, size)));
    CHECK(pack_image(&pack) == sound);
}

TEST_CASE("a path stays inside unless it has a drive or a name that Windows reads as the parent")
{
    for (const char *path : {"", "\\", "a\\b.inf", "..a\\b..\\c..inf", ".\\a"})
        CHECK_MESSAGE(driverpack_pathstaysinside(path), std::string(path));
    for (const char *path : {"..", "a\\..\\..\\b", "a/../b", ".. \\a", "...\\a", "C:a", "a.inf:stream"})
        CHECK_MESSAGE(!driverpack_pathstaysinside(path), std::string(path));
}
