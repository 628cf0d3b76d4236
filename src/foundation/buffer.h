// Blocks of bytes whose size comes from outside, so that failing to get one is an ordinary result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

/// Bytes that somebody else owns.
using bytes_t = std::span<const uint8_t>;

/// The largest buffer or heap. Doubling up to it never overflows a signed 32-bit size.
constexpr size_t STORAGE_MAX = size_t{1} << 30;

struct buffer_t {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
};

/// Replaces the buffer by `size` bytes of undefined content.
/// False, and the buffer is empty, when that is above STORAGE_MAX or more than the system can give.
[[nodiscard]] bool buffer_alloc(buffer_t *buffer, uint64_t size);

/// Replaces the buffer by a copy of the bytes; fails as buffer_alloc does.
[[nodiscard]] bool buffer_copy(buffer_t *buffer, bytes_t bytes);

inline bytes_t buffer_bytes(const buffer_t *buffer)
{
    return {buffer->data.get(), buffer->size};
}

inline std::span<char> buffer_chars(buffer_t *buffer)
{
    return {reinterpret_cast<char *>(buffer->data.get()), buffer->size};
}

inline bytes_t bytes_fromtext(std::string_view text)
{
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

inline std::string_view bytes_totext(bytes_t bytes)
{
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

/// Reads a plain record from a position that need not be aligned.
template <typename record_t>
record_t bytes_load(const void *at)
{
    record_t record;
    std::memcpy(&record, at, sizeof record);
    return record;
}

/// Writes a plain record to a position that need not be aligned, and returns the position after it.
template <typename record_t>
uint8_t *bytes_store(uint8_t *at, const record_t &record)
{
    std::memcpy(at, &record, sizeof record);
    return at + sizeof record;
}
