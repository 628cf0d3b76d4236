/*
 * Keeps byte-string keys with their values in one growable array: the first `size` entries are
 * buckets, and later ones hang off them in chains linked by index. An add folds the key, picks a
 * bucket from its code and walks to the chain's end before linking, which keeps equal keys in
 * order. Key text lies in a second heap unless keys are inline. A successful find leaves a cursor
 * in the record, from which the findnext calls go on. Saving writes the array with its links as
 * they are; loading checks each link as it copies.
 */
#include "foundation/hash.h"

#include "foundation/bytestring.h"
#include "foundation/guard.h"
#include "foundation/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

constexpr size_t KEYSTORE_CAPACITY = 4096;
constexpr int32_t NO_ENTRY = -1;
constexpr int32_t CACHE_LINE = 64;

// A hash with this many entries per bucket takes GROWTH times the buckets.
constexpr int32_t CROWDED = 2;
constexpr int32_t GROWTH = 4;

struct hashheader_t {
    int32_t size;
    int32_t bytes;
    int32_t count;
};
static_assert(sizeof(hashheader_t) == 12);

// The value has 32 bits here, though hashitem_t holds one as wide as a pointer, so 32-bit and
// 64-bit builds share one layout.
struct saveditem_t {
    int32_t key;
    int32_t value;
    int32_t next;
    int32_t keylen;
};
static_assert(sizeof(saveditem_t) == 16);

using keybuffer_t = char[HASH_NOCASE_MAX];

// "a" gives 5381 * 33 = 177573, then XOR 97 = 177604; an empty key gives 5381. A byte from 0x80 up
// also flips the upper 24 bits.
uint32_t hash_getcode(std::string_view key)
{
    uint32_t code = 5381;
    // Bytes are sign-extended: index files already on disk were keyed that way.
    for (const char byte : key)
        code = (code * 33) ^ static_cast<uint32_t>(static_cast<int8_t>(byte));
    return code;
}

// The view points into the entry itself or into the key store, so it goes stale when either of
// them moves.
std::string_view hash_getkey(const hash_t *hash, const hashitem_t *item)
{
    if (hash->flags & HASH_FLAG_KEYS_INLINE)
        return {reinterpret_cast<const char *>(&item->key), sizeof item->key};
    return {hash->strs + item->key, static_cast<size_t>(item->keylen)};
}

/// The key as the hash stores and compares it.
static std::string_view hash_foldkey(const hash_t *hash, std::string_view key, keybuffer_t &buffer)
{
    if (!(hash->flags & HASH_FLAG_KEYS_NOCASE))
        return key;
    // The copy stops at the buffer's size, so keys that agree in their first 4095 bytes, case
    // aside, count as equal.
    const size_t length = key.copy(buffer, sizeof buffer);
    strtolower({buffer, length});
    return {buffer, length};
}

// Needs at least one bucket, as a remainder by 0 is undefined; callers check `size` first.
static int32_t hash_bucket(const hash_t *hash, std::string_view key)
{
    return static_cast<int32_t>(hash_getcode(key) % static_cast<uint32_t>(hash->size));
}

static void hash_releasevalue(const hash_t *hash, intptr_t value)
{
    if (hash->flags & HASH_FLAG_VALUES_OWNED)
        std::free(reinterpret_cast<void *>(value));
}

static void hash_releasevalues(const hash_t *hash)
{
    if (!(hash->flags & HASH_FLAG_VALUES_OWNED))
        return;
    for (const hashitem_t &item : heap_items<hashitem_t>(&hash->items_heap)) {
        if (item.next != HASH_EMPTY_BUCKET)
            hash_releasevalue(hash, item.value);
    }
}

/// Replaces all entries by `size` empty buckets, or by none when there is no memory for them.
static void hash_makebuckets(hash_t *hash, int32_t size)
{
    heap_t *heap = &hash->items_heap;
    heap_reset(heap);
    hash->size = heap_expand(heap, static_cast<uint64_t>(size) * sizeof(hashitem_t)) ? size : 0;
    hash->usedbuckets = 0;
    heap->items = hash->size;
    heap->used = hash->size * heap->itemsize;
    // A zeroed entry has HASH_EMPTY_BUCKET as its `next`, which is what marks a bucket as free.
    std::fill_n(hash->items, hash->size, hashitem_t{});
}

void hash_init(hash_t *hash, hashid_t id, int32_t size, int32_t flags)
{
    *hash = {};
    hash->id = id;
    hash->flags = flags;
    hash->initialsize = size;
    // Room for the buckets and as many chained entries: 100 buckets reserve 200 entries before the
    // array has to move.
    const uint64_t capacity = static_cast<uint64_t>(size) * 2 * sizeof(hashitem_t);
    heap_init(&hash->items_heap, ID_HASH_ITEMS, &hash->items, std::min<uint64_t>(capacity, STORAGE_MAX));
    hash_makebuckets(hash, size);
    // No key gets the offset 0.
    heap_init(&hash->strs_heap, ID_HASH_STR, &hash->strs, KEYSTORE_CAPACITY);
    heap_strcpy(&hash->strs_heap, "");
}

void hash_clear(hash_t *hash)
{
    hash_releasevalues(hash);
    hash_makebuckets(hash, hash->initialsize);
    // Keeps the byte that hash_init stored, so that offset 0 stays taken.
    heap_reset(&hash->strs_heap, 1);
    hash->findnext = {};
    hash->searches = hash->misses = hash->compares = hash->failed_compares = 0;
    hash->deepest = 0;
}

// Leaves the record all zero, so a second call finds nothing to release.
void hash_free(hash_t *hash)
{
    hash_releasevalues(hash);
    heap_free(&hash->items_heap);
    heap_free(&hash->strs_heap);
    *hash = {};
}

// Each heap holds the address of a pointer inside its own record. After a plain swap it would name
// the other record's pointer, and the next move of the storage would update the wrong hash.
static void hash_rebind(hash_t *hash)
{
    hash->items_heap.baseptr = &hash->items;
    hash->strs_heap.baseptr = &hash->strs;
}

void hash_swap(hash_t *a, hash_t *b)
{
    std::swap(*a, *b);
    hash_rebind(a);
    hash_rebind(b);
}

bool hash_refused(const hash_t *hash)
{
    return hash->items_heap.refused || hash->strs_heap.refused;
}

/// Puts the entry behind `last`, the end of its chain or its empty bucket, and returns its index.
static int32_t hash_link(hash_t *hash, int32_t last, hashitem_t item)
{
    int32_t index = last;
    if (hash->items[last].next == HASH_EMPTY_BUCKET) {
        hash->usedbuckets++;
    } else {
        // The array may move here, so entries are reached by index afterwards, and `item` is a
        // copy.
        index = heap_allocitem_i(&hash->items_heap);
        if (index == HEAP_REFUSED)
            return NO_ENTRY;
        hash->items[last].next = index;
    }
    // Entries that come from hash_grow still carry links into the old array.
    item.next = HASH_CHAIN_END;
    hash->items[index] = item;
    return index;
}

/// Links `count` entries, handed out by `next_item`, into a hash of empty buckets. Where each chain ends
/// is kept aside, so that none has to be walked.
template <typename source_t>
static void hash_linkall(hash_t *hash, size_t count, source_t next_item)
{
    int32_t *ends = nullptr;
    heap_t ends_heap;
    heap_init(&ends_heap, ID_HASH_ITEMS, &ends, hash->size * sizeof *ends);
    const scopeguard_t free_ends([&] { heap_free(&ends_heap); });
    // Without buckets or the list of ends nothing can be linked. With no entries to link nothing
    // is lost, so that is no refusal.
    if (!ends || hash->size == 0) {
        hash->items_heap.refused |= count > 0;
        return;
    }
    for (int32_t bucket = 0; bucket < hash->size; bucket++)
        ends[bucket] = bucket;

    for (size_t i = 0; i < count; i++) {
        const hashitem_t item = next_item();
        // For 1000 equal codes, walking the chain each time would visit 0 + 1 + ... + 999 = 499500
        // entries; this takes one step per code.
        int32_t *end = &ends[hash_bucket(hash, hash_getkey(hash, &item))];
        const int32_t index = hash_link(hash, *end, item);
        if (index == NO_ENTRY)
            return;
        *end = index;
    }
}

void hash_initcodes(hash_t *hash, hashid_t id, int32_t size, std::span<const uint32_t> codes)
{
    hash_init(hash, id, codes.empty() ? size : std::max(size, 1), HASH_FLAG_KEYS_INLINE);
    intptr_t position = -1;
    hash_linkall(hash, codes.size(), [&] {
        // Counts from -1, so the first code gets position 0, and equal codes are later found in
        // ascending positions.
        position++;
        return hashitem_t{static_cast<int32_t>(codes[position]), position, HASH_CHAIN_END, sizeof(uint32_t)};
    });
}

// Items past the buckets are the chained ones: 8 buckets, 5 of them used, and 11 items make 5 + 11
// - 8 = 8 entries.
static int32_t hash_count(const hash_t *hash)
{
    return hash->usedbuckets + hash->items_heap.items - hash->size;
}

/// Spreads the entries over more buckets. Without the memory for that the hash stays as it is, only slower.
static void hash_grow(hash_t *hash)
{
    hash_rebind(hash); // One that was never initialised has heaps without an owner.
    hash_t grown = {};
    // The new hash must not own the values: free_leftover runs whether growing succeeds or not,
    // and would free values that `hash` still refers to.
    hash_init(&grown, hash->id, std::max(hash->size * GROWTH, 1), hash->flags & ~HASH_FLAG_VALUES_OWNED);
    const scopeguard_t free_leftover([&] { hash_free(&grown); });

    // A chain runs from lower to higher indexes, so taking the entries by index keeps equal keys in order.
    heap_swap(&grown.strs_heap, &hash->strs_heap);
    const hashitem_t *item = hash->items;
    hash_linkall(&grown, hash_count(hash), [&] {
        while (item->next == HASH_EMPTY_BUCKET)
            item++;
        return *item++;
    });
    // The key store was lent so that hash_linkall could read the keys. It goes back before the
    // check, because the hash needs it in either case.
    heap_swap(&grown.strs_heap, &hash->strs_heap);
    if (grown.items_heap.refused)
        return;

    // The old array ends up in `grown`, where the guard frees it.
    heap_swap(&grown.items_heap, &hash->items_heap);
    hash->size = grown.size;
    hash->usedbuckets = grown.usedbuckets;
    hash->findnext = {};
}

// With 8 buckets, 16 entries are crowded, and the next add asks for 32 buckets. A hash without
// buckets counts as crowded too (0 >= 0), so its first add tries to make one.
static bool hash_iscrowded(const hash_t *hash)
{
    // The bucket count of inline keys is saved with them, so it stays what the owner chose.
    if (hash->flags & HASH_FLAG_KEYS_INLINE)
        return hash->size == 0;
    return hash_count(hash) >= hash->size * CROWDED && !hash->items_heap.refused;
}

/// Stores the key and links a new entry behind `last`. False when there is no memory.
static bool hash_append(hash_t *hash, int32_t last, std::string_view key, intptr_t value)
{
    hashitem_t item = {0, value, HASH_CHAIN_END, static_cast<int32_t>(key.size())};
    if (hash->flags & HASH_FLAG_KEYS_INLINE) {
        key.copy(reinterpret_cast<char *>(&item.key), sizeof item.key);
    } else {
        item.key = heap_memcpyz(&hash->strs_heap, key);
        if (item.key == HEAP_REFUSED)
            return false;
    }
    return hash_link(hash, last, item) != NO_ENTRY;
}

void hash_add(hash_t *hash, std::string_view key, intptr_t value, hashmode_t mode)
{
    // Growing comes before the bucket is chosen, because the choice depends on `size`.
    if (hash_iscrowded(hash))
        hash_grow(hash);
    if (hash->size == 0) {
        // An owning hash answers for the value from the call on, so it frees one it cannot store.
        hash->items_heap.refused = true;
        hash_releasevalue(hash, value);
        return;
    }

    keybuffer_t buffer;
    key = hash_foldkey(hash, key, buffer);
    int32_t last = hash_bucket(hash, key);
    // Stops with `last` on an empty bucket or the chain's last entry, the two places hash_link
    // accepts. HASH_MODE_ADD compares nothing but still walks, so a new entry lands behind its
    // equals.
    for (int32_t depth = 1; hash->items[last].next != HASH_EMPTY_BUCKET; depth++) {
        hashitem_t *item = &hash->items[last];
        if (mode != HASH_MODE_ADD && hash_getkey(hash, item) == key) {
            if (mode == HASH_MODE_KEEP || mode == HASH_MODE_REPLACE) {
                // KEEP releases the newcomer, REPLACE the value it displaces; the entry stays
                // where it is in the chain.
                hash_releasevalue(hash, mode == HASH_MODE_KEEP ? value : std::exchange(item->value, value));
                return;
            }
            log("hash_add(): invalid mode\n");
        }
        if (item->next == HASH_CHAIN_END) {
            hash->deepest = std::max(hash->deepest, depth);
            break;
        }
        last = item->next;
    }
    if (!hash_append(hash, last, key, value))
        hash_releasevalue(hash, value);
}

/// Walks a chain from `index` to the first entry with the folded key.
static const hashitem_t *hash_search(hash_t *hash, int32_t index, std::string_view key)
{
    hash->searches++;
    for (; index != HASH_CHAIN_END; index = hash->items[index].next) {
        const hashitem_t *item = &hash->items[index];
        if (item->next == HASH_EMPTY_BUCKET)
            break;
        hash->compares++;
        if (hash_getkey(hash, item) == key) {
            // The cursor now stands behind the match, ready for hash_findnext. A miss leaves it
            // alone.
            hash->findnext.index = item->next;
            return item;
        }
        hash->failed_compares++;
    }
    hash->misses++;
    return nullptr;
}

static intptr_t hash_result(const hashitem_t *item, bool *found)
{
    if (found)
        *found = item != nullptr;
    return item ? item->value : 0;
}

intptr_t hash_find(hash_t *hash, std::string_view key, bool *found)
{
    keybuffer_t buffer;
    const std::string_view folded = hash_foldkey(hash, key, buffer);
    // Without buckets the search starts at the chain's end and counts as a miss.
    const hashitem_t *item =
        hash_search(hash, hash->size ? hash_bucket(hash, folded) : HASH_CHAIN_END, folded);
    // Keeps the caller's bytes, since `folded` may lie in the local buffer, which ends with this
    // call.
    if (item)
        hash->findnext.key = key;
    return hash_result(item, found);
}

intptr_t hash_find_str(hash_t *hash, const char *key)
{
    return hash_find(hash, key);
}

intptr_t hash_findnext_ex(hash_t *hash, bool *found)
{
    // 0 is a cursor that was never set or was cleared, -1 one at the chain's end.
    if (hash->findnext.index <= 0)
        return hash_result(nullptr, found);
    keybuffer_t buffer;
    const std::string_view folded = hash_foldkey(hash, hash->findnext.key, buffer);
    return hash_result(hash_search(hash, hash->findnext.index, folded), found);
}

intptr_t hash_findnext(hash_t *hash)
{
    return hash_findnext_ex(hash, nullptr);
}

// The position stays, so `key` must hold the same text as the key last found.
intptr_t hash_findnext_str(hash_t *hash, const char *key)
{
    hash->findnext.key = key;
    return hash_findnext(hash);
}

void hash_prefetch(const hash_t *hash)
{
    // Plain reads, since the oldest processors that run Windows 2000 have no prefetch instruction.
    const volatile uint8_t *bytes = hash->items_heap.base;
    // One byte read per line suffices, and volatile keeps the compiler from dropping the reads.
    for (int32_t at = 0; at < hash->items_heap.used; at += CACHE_LINE)
        static_cast<void>(bytes[at]);
}

static double percent(uint32_t part, uint32_t whole)
{
    return whole ? 100.0 * part / whole : 0.0;
}

void hash_stats(const hash_t *hash)
{
    const heap_t *items = &hash->items_heap;
    const heap_t *strs = &hash->strs_heap;
    const uint32_t hits = hash->searches - hash->misses;
    const uint32_t matches = hash->compares - hash->failed_compares;

    log("Hash stats\n");
    log("  Space\n");
    log("    Size: %4d/%4d\t\t[%3.0f%%]\n", hash->usedbuckets, hash->size,
        percent(hash->usedbuckets, hash->size));
    log("    Deep: %4d\n", hash->deepest);
    log("    Itms: %d[%d]/%d\n", items->used, items->items, items->size);
    log("    Strs: %d[%d]/%d\n", strs->used, strs->items, strs->size);
    log("  Perfomance\n");
    log("    Hits: %4d/%4d\t\t[%3.0f%%]\n", hits, hash->searches, percent(hits, hash->searches));
    log("    Cmps: %4d/%4d\t\t(%3.0f%%)\n\n", matches, hash->compares, percent(matches, hash->compares));
}

// Empty buckets count too, as links are indexes: 8 buckets and 3 chained entries take 12 + 11 * 16
// = 188 bytes.
size_t hash_imagesize(const hash_t *hash)
{
    return sizeof(hashheader_t) + hash->items_heap.items * sizeof(saveditem_t);
}

// Values are cut to 32 bits, so they must be numbers that fit, such as the positions from
// hash_initcodes.
uint8_t *hash_save(const hash_t *hash, uint8_t *out)
{
    const int32_t count = hash->items_heap.items;
    out =
        bytes_store(out, hashheader_t{hash->size, count * static_cast<int32_t>(sizeof(saveditem_t)), count});
    for (const hashitem_t &item : heap_items<hashitem_t>(&hash->items_heap))
        out =
            bytes_store(out, saveditem_t{item.key, static_cast<int32_t>(item.value), item.next, item.keylen});
    return out;
}

// With 8 buckets and a count of 11, `bytes` must be 176. The product is taken in 64 bits, so a
// huge count cannot wrap round to a match.
static bool hash_headerfits(hashheader_t header, ptrdiff_t room)
{
    return header.size >= 0 && header.count >= header.size && (header.size > 0 || header.count == 0) &&
           header.bytes <= room && int64_t{header.count} * int64_t{sizeof(saveditem_t)} == header.bytes;
}

// With 8 buckets and 11 entries, entry 9 may link to 10 or end its chain, but not lead back to 8.
// Indexes rise along a chain, so a walk comes to an end.
static bool hash_itemfits(hashheader_t header, int32_t index, saveditem_t item)
{
    if (item.next == HASH_EMPTY_BUCKET)
        return index < header.size;
    // An entry is always appended after the one that links to it, so a sound chain only leads forwards.
    const bool forwards = item.next > index && item.next >= header.size && item.next < header.count;
    return item.keylen == sizeof item.key && (forwards || item.next == HASH_CHAIN_END);
}

static bool hash_loaditems(hash_t *hash, hashheader_t header, const uint8_t *in)
{
    heap_t *heap = &hash->items_heap;
    // hash_init has already made the buckets, so room is needed just for the entries after them.
    const uint64_t chained = static_cast<uint64_t>(header.count - header.size) * sizeof(hashitem_t);
    if (hash->size != header.size || !heap_expand(heap, chained))
        return false;
    heap->items = header.count;
    heap->used = header.count * heap->itemsize;

    for (int32_t i = 0; i < header.count; i++, in += sizeof(saveditem_t)) {
        const auto item = bytes_load<saveditem_t>(in);
        if (!hash_itemfits(header, i, item))
            return false;
        hash->items[i] = {item.key, item.value, item.next, item.keylen};
    }
    return true;
}

const uint8_t *hash_load(hash_t *hash, const uint8_t *in, const uint8_t *end)
{
    // Freeing comes first, so a rejected image leaves an empty hash and not the former entries.
    hash_free(hash);
    if (!in || end - in < static_cast<ptrdiff_t>(sizeof(hashheader_t)))
        return nullptr;
    const auto header = bytes_load<hashheader_t>(in);
    in += sizeof header;
    if (!hash_headerfits(header, end - in))
        return nullptr;

    hash_init(hash, ID_INDEXES, header.size, HASH_FLAG_KEYS_INLINE);
    if (!hash_loaditems(hash, header, in)) {
        hash_free(hash);
        return nullptr;
    }
    return in + header.bytes;
}
