// Chained hash tables from byte strings to numbers or pointers. Equal keys keep the order of adding.
#pragma once

#include "foundation/heap.h"

#include <cstdint>
#include <span>
#include <string_view>

enum hashid_t : int32_t {
    ID_MEMCPYZ_DUP,
    ID_STRINGS,
    ID_SECTIONS,
    ID_INDEXES,
    ID_DUP_LIST,
    ID_INF_LIST,
    ID_CAT_LIST,
};

enum : int32_t {
    HASH_FLAG_VALUES_OWNED = 0x1, ///< Values come from malloc; the hash frees them, also those it turns down.
    HASH_FLAG_KEYS_NOCASE = 0x2,  ///< Keys are lower-cased, and cut at HASH_NOCASE_MAX bytes.
    HASH_FLAG_KEYS_INLINE = 0x4,  ///< Keys are 4 bytes and live in the entry; only such a hash can be saved.
};

constexpr size_t HASH_NOCASE_MAX = 4095;

/// What hash_add does when the key is already there.
enum hashmode_t : int32_t {
    HASH_MODE_KEEP,
    HASH_MODE_REPLACE,
    HASH_MODE_ADD,
};

// Values of `hashitem_t::next` that are no entry index.
constexpr int32_t HASH_EMPTY_BUCKET = 0;
constexpr int32_t HASH_CHAIN_END = -1;

struct hashitem_t {
    int32_t key; ///< Offset in the key store, or the key itself.
    intptr_t value;
    int32_t next;
    int32_t keylen;
};

/// Where hash_findnext goes on. A walk inside another copies it first and puts it back afterwards.
struct hashcursor_t {
    int32_t index;
    std::string_view key; ///< The caller's own bytes, which must stay as they are during the walk.
};

/// The first `size` entries are the buckets, each the head of its chain. Searching writes to the record,
/// so a hash serves one thread at a time. One that is all zero or freed finds nothing.
struct hash_t {
    hashid_t id;
    int32_t flags;
    hashcursor_t findnext;
    int32_t size;
    int32_t initialsize; ///< A crowded hash takes more buckets, unless its keys are inline.
    hashitem_t *items;
    heap_t items_heap;
    char *strs;
    heap_t strs_heap;

    uint32_t searches;
    uint32_t misses;
    uint32_t compares;
    uint32_t failed_compares;
    int32_t deepest;
    int32_t usedbuckets;
};

/// djb2 with XOR. Index files store these codes, so the result is part of their format.
[[nodiscard]] uint32_t hash_getcode(std::string_view key);

/// The inline key made of a code's four bytes; it refers to the variable.
inline std::string_view hash_codekey(const uint32_t *code)
{
    return {reinterpret_cast<const char *>(code), sizeof *code};
}

[[nodiscard]] std::string_view hash_getkey(const hash_t *hash, const hashitem_t *item);

void hash_init(hash_t *hash, hashid_t id, int32_t size, int32_t flags);

/// Makes a hash of inline keys that maps each code to its position in `codes`. The result is that of
/// adding them in order with HASH_MODE_ADD, but equal codes do not make it slow.
void hash_initcodes(hash_t *hash, hashid_t id, int32_t size, std::span<const uint32_t> codes);

void hash_clear(hash_t *hash);
void hash_free(hash_t *hash);
void hash_swap(hash_t *a, hash_t *b);

/// Whether an entry was lost for lack of memory.
[[nodiscard]] bool hash_refused(const hash_t *hash);

void hash_add(hash_t *hash, std::string_view key, intptr_t value, hashmode_t mode);

/// The value of the first entry with the key, or 0; `found` tells a stored 0 from none.
intptr_t hash_find(hash_t *hash, std::string_view key, bool *found = nullptr);
intptr_t hash_find_str(hash_t *hash, const char *key);

/// The value of the next entry with the key that was last found, or 0.
intptr_t hash_findnext(hash_t *hash);
intptr_t hash_findnext_ex(hash_t *hash, bool *found);

/// As hash_findnext, for a caller whose key has moved since.
intptr_t hash_findnext_str(hash_t *hash, const char *key);

/// Draws the entries into the processor's cache in one sweep, which is far quicker than having a thousand
/// searches each wait for their own.
void hash_prefetch(const hash_t *hash);

/// Logs how full the table is and how the searches went.
void hash_stats(const hash_t *hash);

/// The bytes that hash_save writes: bucket count, entry bytes, entry count and the entries.
[[nodiscard]] size_t hash_imagesize(const hash_t *hash);

/// Writes the image and returns the position after it.
uint8_t *hash_save(const hash_t *hash, uint8_t *out);

/// Replaces the hash by the image at `in` and returns the position after it. Null, and the hash is left
/// freed, when `in` is null, the image passes `end`, its counts disagree or a chain strays or loops.
[[nodiscard]] const uint8_t *hash_load(hash_t *hash, const uint8_t *in, const uint8_t *end);
