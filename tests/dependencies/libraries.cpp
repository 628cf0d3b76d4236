// The LZMA SDK and libwebp are compiled from our own lists of their files, which must leave out nothing
// that the program needs.

#include "support/workspace.h"

#include <7z.h>
#include <7zCrc.h>
#include <7zFile.h>
#include <Alloc.h>
#include <Lzma86.h>
#include <doctest/doctest.h>
#include <webp/decode.h>

#include <vector>

// Goes through the SDK's whole reading path: file stream, look-ahead buffer, archive headers and
// decoder. The archive needs at least one entry, as entry 0 is taken.
static std::string extract_first_entry(const std::wstring &path)
{
    CFileInStream file{};
    REQUIRE(InFile_OpenW(&file.file, path.c_str()) == 0);
    FileInStream_CreateVTable(&file);

    // The buffer is smaller than most archives, so the stream is refilled as the reader goes on.
    // It has to outlive `stream`, which points to it.
    Byte window[4096];
    CLookToRead2 stream{
        .vt = {}, .realStream = &file.vt, .pos = 0, .size = 0, .buf = window, .bufSize = sizeof window};
    LookToRead2_CreateVTable(&stream, False);

    CSzArEx archive;
    // The archive has to be initialised before SzArEx_Open fills it in.
    SzArEx_Init(&archive);
    REQUIRE(SzArEx_Open(&archive, &stream.vt, &g_Alloc, &g_Alloc) == SZ_OK);

    UInt32 block_index = 0;
    // Null tells the extractor that no block is decoded yet. It allocates one for the whole solid
    // block, in which the entry is the `size` bytes from `offset`.
    Byte *block = nullptr;
    size_t block_size = 0, offset = 0, size = 0;
    REQUIRE(SzArEx_Extract(&archive, &stream.vt, 0, &block_index, &block, &block_size, &offset, &size,
                           &g_Alloc, &g_Alloc) == SZ_OK);
    // Copied before the block is freed. The block belongs to the caller and goes back to the
    // allocator that made it.
    const std::string entry(block + offset, block + offset + size);

    ISzAlloc_Free(&g_Alloc, block);
    SzArEx_Free(&archive, &g_Alloc);
    File_Close(&file.file);
    return entry;
}

TEST_CASE("an LZMA86 stream gives back the machine code that went into it")
{
    // Real machine code gives the x86 filter calls and jumps to convert; 64 KB is enough for that.
    const std::string program = read_file(built_path(L"dist/kfw.exe")).substr(0, 64 * 1024);
    const std::vector<Byte> original(program.begin(), program.end());

    // No larger than the input, so the encoder fails if the code does not shrink.
    std::vector<Byte> packed(original.size());
    // Goes in as the room available and comes back as the bytes used, as do the sizes given to the
    // decoder.
    size_t packed_size = packed.size();
    REQUIRE(Lzma86_Encode(packed.data(), &packed_size, original.data(), original.size(), 0, 1 << 23,
                          SZ_FILTER_AUTO) == SZ_OK);

    // The header states the unpacked size, so a caller can allocate the output before decoding.
    UInt64 stated_size = 0;
    REQUIRE(Lzma86_GetUnpackSize(packed.data(), packed_size, &stated_size) == SZ_OK);
    REQUIRE(stated_size == original.size());

    std::vector<Byte> restored(original.size());
    size_t restored_size = restored.size();
    REQUIRE(Lzma86_Decode(restored.data(), &restored_size, packed.data(), &packed_size) == SZ_OK);
    CHECK(restored == original);
}

TEST_CASE("the 7z reader unpacks the methods that driverpacks are made with")
{
    // The reader checks CRCs against this table, so it has to be filled before the first archive
    // is opened.
    CrcGenerateTable();
    const std::string original = read_file(fixture_path(L"dependencies/pixels.pam"));
    CHECK(extract_first_entry(built_path(L"tests/lzma2.7z")) == original);
    CHECK(extract_first_entry(built_path(L"tests/bcj2.7z")) == original);
    CHECK(extract_first_entry(built_path(L"tests/delta.7z")) == original);
}

TEST_CASE("a WebP picture decodes to top-down B, G, R, A pixels")
{
    const std::string file = read_file(built_path(L"tests/pixels.webp"));
    int width = 0, height = 0;
    uint8_t *pixels =
        WebPDecodeBGRA(reinterpret_cast<const uint8_t *>(file.data()), file.size(), &width, &height);
    REQUIRE(pixels != nullptr);
    CHECK(width == 2);
    CHECK(height == 2);
    // Two by two pixels of four bytes make 16. The first, "cbad", is blue c, green b, red a, alpha
    // d. The lower row starts at "kjil", so a bottom-up picture would begin with that.
    CHECK(std::string(pixels, pixels + width * height * 4) == "cbadgfehkjilonmp");
    // The decoder allocated the pixels, and its own function has to free them.
    WebPFree(pixels);
}
