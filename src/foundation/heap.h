// The growable container: a table of items, or a store of bytes and strings, in one block that doubles.
// The block moves when it grows, so records refer into a heap by index or offset, never by pointer.
#pragma once

#include "foundation/buffer.h"

#include <cstdint>
#include <span>
#include <string_view>

struct hash_t;

/// What a heap holds; picks its default capacity.
enum heapid_t : int32_t {
    ID_HASH_ITEMS,
    ID_HASH_STR,
    ID_STATE_DEVICES,
    ID_STATE_DRIVERS,
    ID_STATE_TEXT,
    ID_DRIVERPACK_inffile,
    ID_DRIVERPACK_manufacturer,
    ID_DRIVERPACK_desc_list,
    ID_DRIVERPACK_HWID_list,
    ID_DRIVERPACK_text,
    ID_DRIVERPACK,
    ID_PARSE,
    ID_MATCHER,
    ID_MANAGER,
};

/// The offset or index that an append returns when the heap cannot grow. The heap is then unchanged.
constexpr int32_t HEAP_REFUSED = -1;

/// Points back at its owner, so neither may be copied or moved; see heap_swap.
struct heap_t {
    heapid_t id;
    void *baseptr; ///< The owner's pointer variable, rewritten whenever the storage moves.
    uint8_t *base;
    int32_t used; ///< Bytes in use.
    int32_t size; ///< Bytes of storage.
    int32_t itemsize;
    int32_t items;
    hash_t *dup;  ///< The strings stored by heap_memcpyz_dup.
    bool refused; ///< An append has failed since the last reset, so the content is incomplete.
};

/// Creates an empty heap. A capacity of 0 takes the default of the id.
void heap_init(heap_t *heap, heapid_t id, void *baseptr, size_t capacity, size_t itemsize);

/// The same, for items of the type that the owner's variable points to.
template <typename item_t>
void heap_init(heap_t *heap, heapid_t id, item_t **baseptr, size_t capacity = 0)
{
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the items may be pointers.
    heap_init(heap, id, static_cast<void *>(baseptr), capacity, sizeof(item_t));
}

/// Releases the storage. Does nothing to a heap that is all zero or already freed.
void heap_free(heap_t *heap);

/// Drops everything but the first `keep` bytes, and keeps the capacity.
void heap_reset(heap_t *heap, int32_t keep = 0);

/// Exchanges the contents of two heaps of the same kind; each stays with its owner.
void heap_swap(heap_t *a, heap_t *b);

/// Moves the content to fresh storage, which shows up a pointer that was kept too long.
void heap_refresh(heap_t *heap);

/// Makes room for `count` more bytes. False when that passes STORAGE_MAX or memory has run out.
bool heap_expand(heap_t *heap, uint64_t count);

/// Appends `count` bytes of undefined content and returns their offset.
[[nodiscard]] int32_t heap_alloc(heap_t *heap, size_t count);

/// Appends a zeroed item and returns its index.
[[nodiscard]] int32_t heap_allocitem_i(heap_t *heap);

/// Appends a zeroed item and returns its address, good until the next append; null when refused.
template <typename item_t>
[[nodiscard]] item_t *heap_allocitem_ptr(heap_t *heap)
{
    const int32_t index = heap_allocitem_i(heap);
    return index == HEAP_REFUSED ? nullptr : reinterpret_cast<item_t *>(heap->base) + index;
}

void heap_freelastitem(heap_t *heap);

template <typename item_t>
std::span<item_t> heap_items(const heap_t *heap)
{
    return {reinterpret_cast<item_t *>(heap->base), static_cast<size_t>(heap->items)};
}

inline bytes_t heap_bytes(const heap_t *heap)
{
    return {heap->base, static_cast<size_t>(heap->used)};
}

// These append a copy and return its offset. The source must not lie in the same heap.
int32_t heap_memcpy(heap_t *heap, const void *source, size_t count);
int32_t heap_strcpy(heap_t *heap, const char *text);
int32_t heap_memcpyz(heap_t *heap, std::string_view text);
int32_t heap_strtolowerz(heap_t *heap, std::string_view text);

/// As heap_memcpyz, but a text that an earlier call has stored is not stored again.
int32_t heap_memcpyz_dup(heap_t *heap, std::string_view text);

/// Releases what heap_memcpyz_dup remembers, once no more text will be added.
void heap_forgetdup(heap_t *heap);

/// The bytes that heap_save writes: the used size, the item count and the content.
[[nodiscard]] size_t heap_imagesize(const heap_t *heap);

/// Writes the image and returns the position after it.
uint8_t *heap_save(const heap_t *heap, uint8_t *out);

/// Replaces the content by the image at `in` and returns the position after it. Null for an image that
/// passes `end` or contradicts itself. A null `in` gives null too, so that loads can be chained.
[[nodiscard]] const uint8_t *heap_load(heap_t *heap, const uint8_t *in, const uint8_t *end);
