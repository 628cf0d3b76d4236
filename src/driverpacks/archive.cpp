#include "driverpacks/archive.h"

#include "foundation/guard.h"
#include "foundation/log.h"

#include <7z.h>
#include <7zAlloc.h>
#include <7zCrc.h>
#include <7zFile.h>

#include <algorithm>

constexpr size_t LOOKAHEAD_SIZE = 1 << 18;
constexpr UInt32 NO_BLOCK = UINT32_MAX;

constexpr ISzAlloc alloc_main = {SzAlloc, SzFree};
constexpr ISzAlloc alloc_temp = {SzAllocTemp, SzFreeTemp};

struct archive_t {
    CFileInStream file;
    CLookToRead2 stream;
    CSzArEx db;

    // The solid block that was decoded last.
    UInt32 block;
    Byte *block_data;
    size_t block_size;
    bool block_damaged;
};

static bool archive_getname(const archive_t *archive, UInt32 index, std::wstring *name)
{
    if (!archive->db.FileNameOffsets) {
        name->clear();
        return true;
    }
    buffer_t units;
    const size_t size = SzArEx_GetFileNameUtf16(&archive->db, index, nullptr) * sizeof(UInt16);
    if (size > UINT16_MAX || !buffer_alloc(&units, size)) {
        log_err("ERROR mem(%d)\n", size);
        return false;
    }
    SzArEx_GetFileNameUtf16(&archive->db, index, reinterpret_cast<UInt16 *>(units.data.get()));
    *name = reinterpret_cast<const wchar_t *>(units.data.get());
    std::ranges::replace(*name, L'/', L'\\');
    return true;
}

static SRes archive_decode(archive_t *archive, UInt32 index, bytes_t *content)
{
    size_t offset = 0;
    size_t size = 0;
    const SRes result =
        SzArEx_Extract(&archive->db, &archive->stream.vt, index, &archive->block, &archive->block_data,
                       &archive->block_size, &offset, &size, &alloc_main, &alloc_temp);
    if (result == SZ_OK)
        *content = {archive->block_data + offset, size};
    return result;
}

static SRes archive_extract(archive_t *archive, UInt32 index, bytes_t *content)
{
    // The reader drops its block for an empty file, and would decode it again for the next entry.
    const UInt32 block = archive->db.FileToFolder[index];
    if (block == NO_BLOCK || SzArEx_GetFileSize(&archive->db, index) == 0) {
        *content = {};
        return SZ_OK;
    }
    if (block != archive->block || !archive->block_data) {
        const SRes result = archive_decode(archive, index, content);
        archive->block_damaged = result != SZ_OK;
        if (result == SZ_OK || !archive->block_data)
            return result;
    }
    // The reader keeps a block that broke off. What lies before the damage is good if its CRC says so.
    const bool has_crc = SzBitWithVals_Check(&archive->db.CRCs, index);
    if (archive->block_damaged && !has_crc)
        return SZ_ERROR_DATA;
    return archive_decode(archive, index, content);
}

static bool archive_readentries(archive_t *archive, const std::wstring &path, const archivefilter_t &wanted,
                                const archivereader_t &read)
{
    bool complete = true;
    std::wstring name;
    for (UInt32 i = 0; i < archive->db.NumFiles; i++) {
        if (SzArEx_IsDir(&archive->db, i))
            continue;
        if (!archive_getname(archive, i, &name)) {
            log_err("ERROR in driverpack_index7z(): failed to list '%ws'\n", path.c_str());
            return false;
        }
        if (!wanted(name))
            continue;
        bytes_t content;
        if (const SRes result = archive_extract(archive, i, &content); result == SZ_OK) {
            read(name, content);
        } else {
            log_err("ERROR in driverpack_index7z(): failed to extract '%ws' from '%ws' (%d)\n", name.c_str(),
                    path.c_str(), result);
            complete = false;
        }
    }
    return complete;
}

bool archive_read(const std::wstring &path, const archivefilter_t &wanted, const archivereader_t &read)
{
    [[maybe_unused]] static const bool crc_ready = (CrcGenerateTable(), true);

    archive_t archive = {};
    archive.block = NO_BLOCK;
    buffer_t lookahead;
    if (!buffer_alloc(&lookahead, LOOKAHEAD_SIZE) || InFile_OpenW(&archive.file.file, path.c_str()) != 0) {
        log_err("ERROR in driverpack_index7z(): failed to open '%ws'\n", path.c_str());
        return false;
    }
    FileInStream_CreateVTable(&archive.file);
    LookToRead2_CreateVTable(&archive.stream, False);
    archive.stream.realStream = &archive.file.vt;
    archive.stream.buf = lookahead.data.get();
    archive.stream.bufSize = lookahead.size;
    SzArEx_Init(&archive.db);
    const scopeguard_t close_archive([&] {
        ISzAlloc_Free(&alloc_main, archive.block_data);
        SzArEx_Free(&archive.db, &alloc_main);
        File_Close(&archive.file.file);
    });

    if (const SRes result = SzArEx_Open(&archive.db, &archive.stream.vt, &alloc_main, &alloc_temp);
        result != SZ_OK) {
        log_err("ERROR in driverpack_index7z(): '%ws' is not a readable 7z archive (%d)\n", path.c_str(),
                result);
        return false;
    }
    return archive_readentries(&archive, path, wanted, read);
}
