#include "foundation/hash.h"

#include "support/logcapture.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

using values_t = std::vector<intptr_t>;
using words_t = std::vector<int32_t>;

struct testhash_t : hash_t {
    explicit testhash_t(int32_t buckets, int32_t options = 0)
    {
        hash_init(this, ID_STRINGS, buckets, options);
    }
    ~testhash_t() { hash_free(this); }
};

static values_t values_of(hash_t *hash, std::string_view key)
{
    values_t values;
    bool found = false;
    for (intptr_t value = hash_find(hash, key, &found); found; value = hash_findnext_ex(hash, &found))
        values.push_back(value);
    return values;
}

static words_t image_of(const hash_t *hash)
{
    words_t words(hash_imagesize(hash) / sizeof(int32_t));
    hash_save(hash, reinterpret_cast<uint8_t *>(words.data()));
    return words;
}

static bool loads(hash_t *hash, const words_t &words)
{
    const auto *image = reinterpret_cast<const uint8_t *>(words.data());
    return hash_load(hash, image, image + words.size() * sizeof(int32_t)) != nullptr;
}

TEST_CASE("key codes are those that index files hold, with bytes above 0x7F taken as negative")
{
    CHECK(hash_getcode("") == 5381);
    CHECK(hash_getcode("a") == 177604);
    CHECK(hash_getcode("abc") == 193409669);
    CHECK(hash_getcode("\xC4") == 4294789729);
}

TEST_CASE("the mode decides what becomes of a key that is already there")
{
    testhash_t hash(1);
    hash_add(&hash, "key", 0, HASH_MODE_KEEP);
    hash_add(&hash, "other", 9, HASH_MODE_KEEP);
    hash_add(&hash, "key", 1, HASH_MODE_KEEP);
    CHECK(values_of(&hash, "key") == values_t{0});
    hash_add(&hash, "key", 2, HASH_MODE_ADD);
    hash_add(&hash, "key", 3, HASH_MODE_REPLACE);
    CHECK(values_of(&hash, "key") == values_t{3, 2});
    CHECK(values_of(&hash, "KEY").empty());
    CHECK(values_of(&hash, "ke").empty());

    logcapture_t capture;
    hash_add(&hash, "other", 10, static_cast<hashmode_t>(7));
    CHECK(logcapture_take(&capture) == "hash_add(): invalid mode\n");
    CHECK(values_of(&hash, "other") == values_t{9, 10});
}

TEST_CASE("keys without case are found in any case, however long they are")
{
    testhash_t hash(16, HASH_FLAG_KEYS_NOCASE);
    hash_add(&hash, "Version", 1, HASH_MODE_ADD);
    hash_add(&hash, "VERSION", 2, HASH_MODE_ADD);
    hash_add(&hash, std::string(100'000, 'K'), 3, HASH_MODE_ADD);
    hash_add(&hash, "\xFF\x80", 4, HASH_MODE_ADD);
    CHECK(values_of(&hash, "vERSION") == values_t{1, 2});
    CHECK(values_of(&hash, std::string(100'000, 'k')) == values_t{3});
    CHECK(values_of(&hash, "\xFF\x80") == values_t{4});
}

TEST_CASE("equal keys keep their order while a hash outgrows its buckets, and none outlives clearing")
{
    constexpr int KEYS = 500;
    for (const int32_t buckets : {0, 16}) {
        testhash_t hash(buckets);
        CHECK(values_of(&hash, "0").empty());
        for (int i = 0; i < 3 * KEYS; i++)
            hash_add(&hash, std::to_string(i % KEYS), i, HASH_MODE_ADD);
        for (int i = 0; i < KEYS; i++)
            REQUIRE(values_of(&hash, std::to_string(i)) == values_t{i, i + KEYS, i + 2 * KEYS});

        hash_clear(&hash);
        hash_add(&hash, "7", -1, HASH_MODE_KEEP);
        CHECK(values_of(&hash, "7") == values_t{-1});
        CHECK(values_of(&hash, "8").empty());
    }
}

TEST_CASE("a saved hash is its buckets followed by the chained entries, and finds every key once loaded")
{
    // The first and the last of these share bucket 1 of 4.
    const uint32_t codes[] = {0, 1, 4};
    const words_t expected = {4,      80,     5,  /**/ 1, 1, -1,     4, /**/ 0, 0, 4,
                              4,      /**/ 0, 0,  0,      0, /**/ 0, 0, 0,      0,
                              /**/ 4, 2,      -1, 4};
    testhash_t added(4, HASH_FLAG_KEYS_INLINE);
    for (const uint32_t &code : codes)
        hash_add(&added, hash_codekey(&code), &code - codes, HASH_MODE_ADD);
    CHECK(image_of(&added) == expected);

    testhash_t loaded(1);
    REQUIRE(loads(&loaded, expected));
    CHECK(loaded.id == ID_INDEXES);
    for (const uint32_t &code : codes)
        CHECK(values_of(&loaded, hash_codekey(&code)) == values_t{&code - codes});
}

TEST_CASE("a hash image with wrong counts, or with a chain that strays or loops, is refused")
{
    const words_t sound = {1, 48, 3, /**/ 7, 0, 1, 4, /**/ 7, 1, 2, 4, /**/ 7, 2, -1, 4};
    const struct {
        const char *damage;
        size_t word;
        int32_t value;
    } cases[] = {
        {"negative buckets", 0, -1},
        {"entries without buckets", 0, 0},
        {"more buckets than entries", 0, 4},
        {"bytes past the end", 1, 64},
        {"count against bytes", 2, 2},
        {"count that overflows to the bytes", 2, 0x10000003},
        {"link past the table", 5, 3},
        {"negative link", 5, -2},
        {"link to itself", 9, 1},
        {"link back", 13, 1},
        {"chained entry marked empty", 13, 0},
        {"long key", 6, 5},
    };
    testhash_t hash(1);
    REQUIRE(loads(&hash, sound));
    CHECK(!loads(&hash, {sound.begin(), sound.end() - 1}));
    CHECK(!loads(&hash, {1, 16}));
    for (const auto &test : cases) {
        INFO(std::string(test.damage));
        words_t image = sound;
        image[test.word] = test.value;
        CHECK(!loads(&hash, image));
        CHECK(values_of(&hash, {"\7\0\0\0", 4}).empty());
    }
}

TEST_CASE("the statistics count searches and comparisons")
{
    logcapture_t capture;
    testhash_t hash(2);
    hash_add(&hash, "a", 1, HASH_MODE_KEEP);
    hash_add(&hash, "c", 2, HASH_MODE_KEEP);
    hash_find_str(&hash, "c");
    hash_find_str(&hash, "e");
    hash_stats(&hash);
    CHECK(logcapture_take(&capture) == "Hash stats\n  Space\n    Size:    1/   2\t\t[ 50%]\n    Deep:    1\n"
                                       "    Itms: 48[3]/64\n    Strs: 5[0]/4096\n  Perfomance\n"
                                       "    Hits:    1/   2\t\t[ 50%]\n    Cmps:    1/   4\t\t( 25%)\n\n");
}
