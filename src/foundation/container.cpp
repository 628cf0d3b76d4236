#include "foundation/container.h"

#include "foundation/file.h"
#include "foundation/thread.h"

#include <Lzma86.h>

#include <cerrno>
#include <cstdio>

constexpr std::string_view MAGIC = "KZT";
constexpr size_t HEADER_SIZE = MAGIC.size() + sizeof(int32_t);

constexpr int LZMA_LEVEL = 0;
constexpr uint32_t LZMA_DICTIONARY = 1 << 23;

// LZMA packs a run of equal bytes about 7,000 to 1, and nothing better than that.
constexpr uint64_t LZMA_BEST_RATIO = 8192;

/// One way of packing a source.
struct packing_t {
    bytes_t source;
    ESzFilterMode filter;
    buffer_t packed = {};
    bool done = false;
};

static unsigned __stdcall packing_run(void *argument)
{
    auto *packing = static_cast<packing_t *>(argument);
    const bytes_t source = packing->source;
    buffer_t *packed = &packing->packed;
    // A small or dense image grows when it is packed.
    packing->done = buffer_alloc(packed, uint64_t{source.size()} + source.size() / 16 + 1024) &&
                    Lzma86_Encode(packed->data.get(), &packed->size, source.data(), source.size(), LZMA_LEVEL,
                                  LZMA_DICTIONARY, packing->filter) == SZ_OK;
    return 0;
}

bool lzma_encode(bytes_t source, buffer_t *packed)
{
    // The format is what SZ_FILTER_AUTO writes: the filtered stream if that is shorter, else the plain one.
    // It makes them one after the other, which takes longer than all the rest of indexing.
    packing_t plain = {source, SZ_FILTER_NO};
    packing_t filtered = {source, SZ_FILTER_YES};
    const HANDLE thr = thread_start(packing_run, &filtered);
    packing_run(&plain);
    thread_join(thr, L"lzma_encode", L"thr");

    // There may have been no thread, or no memory for two encoders at once.
    for (packing_t *packing : {&plain, &filtered}) {
        if (!packing->done)
            packing_run(packing);
    }
    *packed = std::move(filtered.packed.size < plain.packed.size ? filtered.packed : plain.packed);
    return plain.done && filtered.done;
}

bool lzma_decode(bytes_t packed, buffer_t *unpacked)
{
    UInt64 announced = 0;
    if (Lzma86_GetUnpackSize(packed.data(), packed.size(), &announced) != SZ_OK ||
        announced > packed.size() * LZMA_BEST_RATIO || !buffer_alloc(unpacked, announced))
        return false;
    SizeT packed_size = packed.size();
    return Lzma86_Decode(unpacked->data.get(), &unpacked->size, packed.data(), &packed_size) == SZ_OK &&
           unpacked->size == announced;
}

static containerresult_t container_checkheader(bytes_t content, int32_t version)
{
    if (!bytes_totext(content).starts_with(MAGIC))
        return CONTAINER_FOREIGN;
    if (content.size() < HEADER_SIZE)
        return CONTAINER_DAMAGED;
    return bytes_load<int32_t>(&content[MAGIC.size()]) == version ? CONTAINER_OK : CONTAINER_OTHERVERSION;
}

containerresult_t container_check(const std::wstring &path, int32_t version)
{
    const file_t file = file_open(path, L"rb");
    if (!file)
        return CONTAINER_IOERROR;
    uint8_t header[HEADER_SIZE];
    return container_checkheader({header, std::fread(header, 1, sizeof header, file.get())}, version);
}

containerresult_t container_read(const std::wstring &path, int32_t version, bool compressed, buffer_t *image)
{
    buffer_t content;
    if (!file_read(path, &content))
        return CONTAINER_IOERROR;
    if (const containerresult_t result = container_checkheader(buffer_bytes(&content), version);
        result != CONTAINER_OK)
        return result;

    const bytes_t payload = buffer_bytes(&content).subspan(HEADER_SIZE);
    return (compressed ? lzma_decode(payload, image) : buffer_copy(image, payload)) ? CONTAINER_OK
                                                                                    : CONTAINER_DAMAGED;
}

bool container_write(const std::wstring &path, int32_t version, bool compressed, bytes_t image)
{
    buffer_t packed;
    if (compressed && !lzma_encode(image, &packed)) {
        errno = ENOMEM;
        return false;
    }
    uint8_t version_bytes[sizeof version];
    bytes_store(version_bytes, version);
    return file_replace(path,
                        {bytes_fromtext(MAGIC), version_bytes, compressed ? buffer_bytes(&packed) : image});
}
