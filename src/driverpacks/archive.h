// Reading single entries of a 7z archive into memory.
#pragma once

#include "foundation/buffer.h"

#include <functional>
#include <string>

/// Gets the name of each file in the archive, with backslashes, and says whether it is to be read.
using archivefilter_t = std::function<bool(const std::wstring &entry)>;

/// Gets an entry's content, which is good only during the call.
using archivereader_t = std::function<void(const std::wstring &entry, bytes_t content)>;

/// Hands over the wanted entries in archive order. Each solid block is decoded once, and only one is in
/// memory at a time; an entry goes as soon as its part of the block is decoded and checked. False, with a log
/// line, when the archive or one of those entries cannot be read; the others are handed over all the same.
[[nodiscard]] bool archive_read(const std::wstring &path, const archivefilter_t &wanted,
                                const archivereader_t &read);
