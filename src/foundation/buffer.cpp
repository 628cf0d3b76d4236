/*
 * Gets byte blocks without throwing, each request being checked at 64 bits before size_t can cut
 * it.
 */
#include "foundation/buffer.h"

#include <algorithm>
#include <new>

bool buffer_alloc(buffer_t *buffer, uint64_t size)
{
    *buffer = {};
    if (size > STORAGE_MAX)
        return false;
    buffer->data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!buffer->data)
        return false;
    buffer->size = static_cast<size_t>(size);
    return true;
}

bool buffer_copy(buffer_t *buffer, bytes_t bytes)
{
    // The old block is freed here, so the bytes must not lie in it.
    if (!buffer_alloc(buffer, bytes.size()))
        return false;
    std::copy_n(bytes.data(), bytes.size(), buffer->data.get());
    return true;
}
