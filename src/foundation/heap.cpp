/*
 * Stores bytes or equal-sized items in one malloc block that is exchanged for a bigger one when
 * full. Appends reserve room through heap_expand, which leaves the exchange to heap_move, and that
 * rewrites the owner's pointer variable by way of heap_setbase. A failed append returns
 * HEAP_REFUSED and sets `refused`, which heap_reset clears. Repeated strings can share one copy
 * through a hash kept beside the heap, itself built on heaps. An image is a small header and the
 * used bytes.
 */
#include "foundation/heap.h"

#include "foundation/bytestring.h"
#include "foundation/hash.h"
#include "foundation/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

// Indexed by heapid_t, so the order must follow the enum; the assertion below checks the length
// alone.
constexpr size_t default_capacities[] = {
    1024,   // ID_HASH_ITEMS
    1024,   // ID_HASH_STR
    65536,  // ID_STATE_DEVICES
    262144, // ID_STATE_DRIVERS
    131072, // ID_STATE_TEXT
    4096,   // ID_DRIVERPACK_inffile
    4096,   // ID_DRIVERPACK_manufacturer
    8192,   // ID_DRIVERPACK_desc_list
    8192,   // ID_DRIVERPACK_HWID_list
    32768,  // ID_DRIVERPACK_text
    131072, // ID_DRIVERPACK
    8192,   // ID_PARSE
    8192,   // ID_MATCHER
    8192,   // ID_MANAGER
};
static_assert(std::size(default_capacities) == ID_MANAGER + 1);

constexpr int32_t DUP_BUCKETS = 8192;

struct heapheader_t {
    int32_t used;
    int32_t items;
};
static_assert(sizeof(heapheader_t) == 8);

// The owner's variable may be a pointer to any type, so its bytes are copied instead of assigned
// through a mistyped pointer.
static void heap_setbase(heap_t *heap, uint8_t *base)
{
    heap->base = base;
    if (heap->baseptr)
        std::memcpy(heap->baseptr, &base, sizeof base);
}

static bool heap_refuse(heap_t *heap, uint64_t capacity)
{
    // Once is enough: the caller usually goes on asking.
    if (!heap->refused)
        log_err("No mem %d\n", static_cast<int>(std::min<uint64_t>(capacity, INT32_MAX)));
    heap->refused = true;
    return false;
}

// The old block is released once the new one is filled, so a refusal leaves content and pointers
// as they were.
static bool heap_move(heap_t *heap, uint64_t capacity)
{
    if (capacity == 0 || capacity > STORAGE_MAX)
        return heap_refuse(heap, capacity);
    auto *storage = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(capacity)));
    if (!storage)
        return heap_refuse(heap, capacity);

    // An empty heap may have no block yet, and memcpy must not be given null.
    if (heap->used > 0) {
        std::memcpy(storage, heap->base, heap->used);
        // A stale pointer should read zeros, not plausible records. The barrier keeps the compiler from
        // dropping the fill as a write to memory that is about to be freed.
        std::memset(heap->base, 0, heap->used);
        asm volatile("" : : "r"(heap->base) : "memory");
    }
    std::free(heap->base);
    heap_setbase(heap, storage);
    heap->size = static_cast<int32_t>(capacity);
    return true;
}

// Overwrites the record without releasing anything, so a heap with storage needs heap_free first.
// If memory is refused, the owner's pointer is null.
void heap_init(heap_t *heap, heapid_t id, void *baseptr, size_t capacity, size_t itemsize)
{
    *heap = {};
    heap->id = id;
    heap->baseptr = baseptr;
    heap->itemsize = static_cast<int32_t>(itemsize);
    heap_setbase(heap, nullptr);
    heap_move(heap, capacity ? capacity : default_capacities[id]);
}

// The id, owner and item size survive, so a later append can start again from the default
// capacity.
void heap_free(heap_t *heap)
{
    heap_forgetdup(heap);
    std::free(heap->base);
    heap_setbase(heap, nullptr);
    heap->used = heap->size = heap->items = 0;
}

void heap_reset(heap_t *heap, int32_t keep)
{
    // The remembered offsets may refer to text that is being dropped.
    if (heap->dup)
        hash_clear(heap->dup);
    heap->used = std::clamp(keep, 0, heap->used);
    heap->items = heap->itemsize > 1 ? heap->used / heap->itemsize : 0;
    heap->refused = false;
}

// Swapping `baseptr` a second time returns it to its own heap; then both owners' variables are set
// to the blocks they now have.
void heap_swap(heap_t *a, heap_t *b)
{
    std::swap(*a, *b);
    std::swap(a->baseptr, b->baseptr);
    heap_setbase(a, a->base);
    heap_setbase(b, b->base);
}

void heap_refresh(heap_t *heap)
{
    heap_move(heap, heap->size);
}

bool heap_expand(heap_t *heap, uint64_t count)
{
    if (count <= static_cast<uint64_t>(heap->size - heap->used))
        return true;
    if (count > STORAGE_MAX - heap->used)
        return heap_refuse(heap, count);

    const uint64_t needed = heap->used + count;
    // A freed heap has size 0, which doubling would never raise, so it starts from the default.
    // With size 1024, 1000 bytes used and 100 wanted, 1100 are needed and the capacity becomes
    // 2048.
    uint64_t capacity = heap->size ? heap->size : default_capacities[heap->id];
    while (capacity < needed)
        capacity *= 2;
    return heap_move(heap, std::min<uint64_t>(capacity, STORAGE_MAX));
}

int32_t heap_alloc(heap_t *heap, size_t count)
{
    if (!heap_expand(heap, count))
        return HEAP_REFUSED;
    return std::exchange(heap->used, heap->used + static_cast<int32_t>(count));
}

int32_t heap_allocitem_i(heap_t *heap)
{
    const int32_t offset = heap_alloc(heap, heap->itemsize);
    if (offset == HEAP_REFUSED)
        return HEAP_REFUSED;
    // The bytes come from malloc or from content dropped earlier, so they hold leftovers.
    std::memset(heap->base + offset, 0, heap->itemsize);
    return heap->items++;
}

// Needs at least one item; the next append reuses its bytes.
void heap_freelastitem(heap_t *heap)
{
    heap->items--;
    heap->used -= heap->itemsize;
}

int32_t heap_memcpy(heap_t *heap, const void *source, size_t count)
{
    const int32_t offset = heap_alloc(heap, count);
    if (offset != HEAP_REFUSED && count > 0)
        std::memcpy(heap->base + offset, source, count);
    return offset;
}

int32_t heap_strcpy(heap_t *heap, const char *text)
{
    return heap_memcpyz(heap, text);
}

int32_t heap_memcpyz(heap_t *heap, std::string_view text)
{
    // Reserves text and terminator together, so a refusal cannot leave a string without its end.
    // With 10 bytes used, "abc" gets offset 10 and leaves 14 used.
    if (!heap_expand(heap, uint64_t{text.size()} + 1))
        return HEAP_REFUSED;
    const int32_t offset = heap_memcpy(heap, text.data(), text.size());
    heap->base[heap->used++] = 0;
    return offset;
}

int32_t heap_strtolowerz(heap_t *heap, std::string_view text)
{
    const int32_t offset = heap_memcpyz(heap, text);
    if (offset != HEAP_REFUSED)
        strtolower({reinterpret_cast<char *>(heap->base + offset), text.size()});
    return offset;
}

int32_t heap_memcpyz_dup(heap_t *heap, std::string_view text)
{
    if (!heap->dup) {
        heap->dup = new (std::nothrow) hash_t;
        // Without memory for the table the text is still stored, but duplicates go unnoticed.
        if (!heap->dup)
            return heap_memcpyz(heap, text);
        hash_init(heap->dup, ID_MEMCPYZ_DUP, DUP_BUCKETS, 0);
    }

    // The offset 0 is a valid result, so the value alone cannot tell a hit.
    bool found = false;
    const intptr_t earlier = hash_find(heap->dup, text, &found);
    if (found)
        return static_cast<int32_t>(earlier);

    const int32_t offset = heap_memcpyz(heap, text);
    // Should the table lose the entry, the text is just stored again next time.
    if (offset != HEAP_REFUSED)
        hash_add(heap->dup, text, offset, HASH_MODE_KEEP);
    return offset;
}

void heap_forgetdup(heap_t *heap)
{
    if (heap->dup)
        hash_free(heap->dup);
    delete std::exchange(heap->dup, nullptr);
}

size_t heap_imagesize(const heap_t *heap)
{
    return sizeof(heapheader_t) + heap->used;
}

uint8_t *heap_save(const heap_t *heap, uint8_t *out)
{
    out = bytes_store(out, heapheader_t{heap->used, heap->items});
    return std::copy_n(heap->base, heap->used, out);
}

// Three items of 16 bytes must come with 48 used bytes.
static bool heap_countfits(const heap_t *heap, heapheader_t header)
{
    // Text is appended by the byte, which counts no items.
    if (heap->itemsize == 1 && header.items == 0)
        return true;
    return int64_t{header.items} * heap->itemsize == header.used;
}

const uint8_t *heap_load(heap_t *heap, const uint8_t *in, const uint8_t *end)
{
    if (!in || end - in < static_cast<ptrdiff_t>(sizeof(heapheader_t)))
        return nullptr;
    const auto header = bytes_load<heapheader_t>(in);
    in += sizeof header;
    if (header.used < 0 || header.used > end - in || !heap_countfits(heap, header))
        return nullptr;

    // The header is checked before this point, so a bad one leaves the old content in place.
    heap_reset(heap);
    if (heap_memcpy(heap, in, header.used) == HEAP_REFUSED)
        return nullptr;
    heap->items = header.items;
    return in + header.used;
}
