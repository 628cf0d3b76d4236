// The envelope of snapshot and index files: "KZT", a 32-bit version, then the image as one LZMA86 stream.
#pragma once

#include "foundation/buffer.h"

#include <cstdint>
#include <string>

enum containerresult_t {
    CONTAINER_OK,
    CONTAINER_IOERROR, ///< errno says why.
    CONTAINER_FOREIGN, ///< Not one of our files.
    CONTAINER_OTHERVERSION,
    CONTAINER_DAMAGED,
};

/// Reads only the header, so it cannot tell whether the file is damaged.
[[nodiscard]] containerresult_t container_check(const std::wstring &path, int32_t version);

/// The file does not say whether its image is `compressed`; reader and writer have to agree.
[[nodiscard]] containerresult_t container_read(const std::wstring &path, int32_t version, bool compressed,
                                               buffer_t *image);

/// Replaces the file safely. False, with the reason in errno, when it could not be packed or written.
[[nodiscard]] bool container_write(const std::wstring &path, int32_t version, bool compressed, bytes_t image);

[[nodiscard]] bool lzma_encode(bytes_t source, buffer_t *packed);

/// False unless the stream yields exactly the size that it announces.
[[nodiscard]] bool lzma_decode(bytes_t packed, buffer_t *unpacked);
