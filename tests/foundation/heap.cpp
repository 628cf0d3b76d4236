/*
 * Checks a growable heap: when its capacity doubles, what it refuses, how it shares equal texts
 * and how it is saved and loaded. Most expected offsets are running totals of what the case has
 * stored so far, terminators included, so a call added in the middle shifts the numbers after it.
 */
#include "foundation/heap.h"

#include "support/logcapture.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

using namespace std::string_view_literals;

// The heap gets the address of owned rather than its value, so it can set the pointer again
// whenever its block moves.
template <typename item_t>
struct testheap_t : heap_t {
    explicit testheap_t(size_t capacity = 0) { heap_init(this, ID_STATE_DRIVERS, &owned, capacity); }
    ~testheap_t() { heap_free(this); }

    item_t *owned = nullptr;
};

static std::string image_of(const heap_t *heap)
{
    std::string image(heap_imagesize(heap), '?');
    auto *out = reinterpret_cast<uint8_t *>(image.data());
    CHECK(heap_save(heap, out) == out + image.size());
    return image;
}

static bool loads(heap_t *heap, bytes_t image)
{
    const uint8_t *end = image.data() + image.size();
    return heap_load(heap, image.data(), end) == end;
}

TEST_CASE("a heap doubles only when it must, and its owner and offsets follow the move")
{
    CHECK(testheap_t<char>().size == 262144);

    testheap_t<char> heap(1024);
    const int32_t first = heap_strcpy(&heap, "first");
    // "first" takes 6 bytes with its terminator, and 6 + 1018 fills the 1024 exactly, so growth
    // must wait for the next byte.
    CHECK(heap_alloc(&heap, 1018) == 6);
    CHECK(heap.size == 1024);
    CHECK(heap_memcpyz(&heap, "") == 1024);
    CHECK(heap.size == 2048);
    // 1025 bytes are in use and 5000 more make 6025, so 2048 doubles twice, to 8192.
    CHECK(heap_alloc(&heap, 5000) == 1025);
    CHECK(heap.size == 8192);
    CHECK(std::string(heap.owned + first) == "first");

    // The destructor frees the heap once more, so heap_free has to accept one that is already
    // freed.
    heap_free(&heap);
    CHECK(heap.owned == nullptr);
}

TEST_CASE("a new item is zero even where a dropped one lay")
{
    testheap_t<int64_t> heap(8);
    *heap_allocitem_ptr<int64_t>(&heap) = 1;
    *heap_allocitem_ptr<int64_t>(&heap) = -1;
    // The dropped slot holds -1, which has every bit set, so a byte that was not cleared would
    // show.
    heap_freelastitem(&heap);
    CHECK(heap_allocitem_i(&heap) == 1);
    CHECK(heap.used == 16);
    CHECK(heap.owned[0] == 1);
    CHECK(heap.owned[1] == 0);
}

TEST_CASE("a size that overflows or passes the limit is refused and logged, and the content stays")
{
    logcapture_t capture;
    // With the 5 bytes of "kept" in use, STORAGE_MAX - 4 ends one byte past the limit, while
    // SIZE_MAX - 4 and SIZE_MAX wrap round to 0 and 4.
    for (const size_t count :
         {STORAGE_MAX - 4, STORAGE_MAX + 1, size_t{INT32_MAX} + 1, SIZE_MAX - 4, SIZE_MAX}) {
        CAPTURE(count);
        testheap_t<char> heap(16);
        heap_strcpy(&heap, "kept");
        CHECK(heap_alloc(&heap, count) == HEAP_REFUSED);
        // The source is a single byte, so the refusal must come before any copying.
        CHECK(heap_memcpy(&heap, "", count) == HEAP_REFUSED);
        CHECK(heap.refused);
        CHECK(bytes_totext(heap_bytes(&heap)) == "kept\0"sv);
        CHECK(logcapture_take(&capture).starts_with("No mem "));
    }

    testheap_t<char> unborn(STORAGE_MAX + 1);
    CHECK(unborn.owned == nullptr);
    CHECK(logcapture_take(&capture) == "No mem 1073741825\n");
}

TEST_CASE("a heap that the system has no room for is refused")
{
    // A 32-bit process cannot hold four of the largest.
    testheap_t<char> heaps[4];
    for (testheap_t<char> &heap : heaps) {
        heap_strcpy(&heap, "kept");
        heap_expand(&heap, STORAGE_MAX - heap.used);
        CHECK(std::string(heap.owned) == "kept");
    }
    CHECK(heaps[3].refused);
}

TEST_CASE("equal texts are stored once until the heap is reset")
{
    testheap_t<char> heap;
    heap_strcpy(&heap, "x");
    CHECK(heap_memcpyz_dup(&heap, "text") == 2);
    CHECK(heap_memcpyz_dup(&heap, "Text") == 7);
    CHECK(heap_memcpyz_dup(&heap, "text") == 2);
    // The first "x" came in by heap_strcpy, which does not register it for sharing, so it is
    // stored again.
    CHECK(heap_memcpyz_dup(&heap, "x") == 12);

    heap_reset(&heap, 2);
    // An entry that outlived the reset would still give 7 here.
    CHECK(heap_memcpyz_dup(&heap, "Text") == 2);
    CHECK(heap_strtolowerz(&heap, "LOWER") == 7);
    CHECK(bytes_totext(heap_bytes(&heap)) == "x\0Text\0lower\0"sv);
}

TEST_CASE("a saved heap is its size, its count and its bytes, and loads into a smaller one")
{
    testheap_t<char> text;
    heap_strcpy(&text, "abcd");
    CHECK(image_of(&text) == "\5\0\0\0\0\0\0\0abcd\0"sv);

    testheap_t<int32_t> numbers;
    for (int32_t i = 0; i < 1000; i++)
        *heap_allocitem_ptr<int32_t>(&numbers) = i;
    testheap_t<int32_t> loaded(16);
    REQUIRE(loads(&loaded, bytes_fromtext(image_of(&numbers))));
    CHECK(loaded.owned[999] == 999);
    CHECK(image_of(&loaded) == image_of(&numbers));
    CHECK(heap_allocitem_i(&loaded) == 1000);
}

TEST_CASE("a heap image that passes its end or contradicts itself is refused")
{
    // In the last image 0x40000001 items of 4 bytes wrap to 4 in 32 bits, which would seem to
    // match its size.
    const std::vector<int32_t> images[] = {
        {4}, {8, 2, 7}, {-4, -1, 7}, {INT32_MAX, 1, 7}, {4, 2, 7}, {4, 0, 7}, {3, 1, 7}, {4, 0x40000001, 7},
    };
    for (const std::vector<int32_t> &words : images) {
        CAPTURE(&words - images);
        const auto *image = reinterpret_cast<const uint8_t *>(words.data());
        testheap_t<int32_t> heap;
        CHECK(heap_load(&heap, image, image + words.size() * sizeof(int32_t)) == nullptr);
        CHECK(heap.items == 0);
    }
}
