#include "driverpacks/archive.h"

#include "foundation/guard.h"
#include "foundation/log.h"

#include <7z.h>
#include <7zAlloc.h>
#include <7zCrc.h>
#include <7zFile.h>
#include <Lzma2Dec.h>
#include <LzmaDec.h>

#include <algorithm>
#include <vector>

constexpr size_t LOOKAHEAD_SIZE = 1 << 18;
constexpr UInt32 NO_BLOCK = UINT32_MAX;
constexpr UInt32 METHOD_LZMA = 0x30101;
constexpr UInt32 METHOD_LZMA2 = 0x21;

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
    SRes block_result; ///< Of decoding it.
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
        archive->block_result = result;
        if (result == SZ_OK || !archive->block_data)
            return result;
    }
    // The reader keeps a block that broke off, and what lies before the damage is good if its CRC says so.
    // After any other failure, such as a method that the reader lacks, nothing was written into the block.
    switch (archive->block_result) {
    case SZ_OK: return archive_decode(archive, index, content);
    case SZ_ERROR_DATA:
    case SZ_ERROR_CRC:
    case SZ_ERROR_INPUT_EOF:
        return SzBitWithVals_Check(&archive->db.CRCs, index) ? archive_decode(archive, index, content)
                                                             : SZ_ERROR_DATA;
    default: return archive->block_result;
    }
}

/// A block of one LZMA or LZMA2 coder, which is nearly every block, is decoded here step by step, so that its
/// entries go to the indexing thread while the rest is still being decoded. The reader would decode it whole
/// before handing over the first one.
struct streamedblock_t {
    UInt32 method;
    const Byte *props;
    unsigned props_size;
    UInt64 pack_offset;
    UInt64 pack_size;
};

static bool archive_isstreamable(const CSzAr *db, UInt32 block, streamedblock_t *streamed)
{
    const Byte *coders = db->CodersData + db->FoCodersOffsets[block];
    CSzData rest = {coders, db->FoCodersOffsets[block + 1] - db->FoCodersOffsets[block]};
    CSzFolder folder;
    if (SzGetNextFolderItem(&folder, &rest) != SZ_OK || rest.Size != 0 || folder.NumCoders != 1 ||
        folder.NumPackStreams != 1 || folder.PackStreams[0] != 0 || folder.NumBonds != 0 ||
        folder.UnpackStream != db->FoToMainUnpackSizeIndex[block])
        return false;
    const CSzCoderInfo &coder = folder.Coders[0];
    if (coder.NumStreams != 1 || (coder.MethodID != METHOD_LZMA && coder.MethodID != METHOD_LZMA2))
        return false;
    const UInt64 *positions = db->PackPositions + db->FoStartPackStreamIndex[block];
    *streamed = {coder.MethodID, coders + coder.PropsOffset, coder.PropsSize, positions[0],
                 positions[1] - positions[0]};
    return true;
}

/// Either decoder of a streamed block, writing straight into the block's buffer.
struct blockdecoder_t {
    bool lzma2;
    CLzmaDec lzma;
    CLzma2Dec lzma2_state;
};

static SRes blockdecoder_init(blockdecoder_t *decoder, const streamedblock_t *streamed, buffer_t *out)
{
    decoder->lzma2 = streamed->method == METHOD_LZMA2;
    CLzmaDec *state = decoder->lzma2 ? &decoder->lzma2_state.decoder : &decoder->lzma;
    LzmaDec_CONSTRUCT(state);
    SRes result = SZ_ERROR_UNSUPPORTED;
    if (!decoder->lzma2)
        result = LzmaDec_AllocateProbs(state, streamed->props, streamed->props_size, &alloc_main);
    else if (streamed->props_size == 1)
        result = Lzma2Dec_AllocateProbs(&decoder->lzma2_state, streamed->props[0], &alloc_main);
    state->dic = out->data.get();
    state->dicBufSize = out->size;
    if (decoder->lzma2)
        Lzma2Dec_Init(&decoder->lzma2_state);
    else
        LzmaDec_Init(state);
    return result;
}

static CLzmaDec *blockdecoder_state(blockdecoder_t *decoder)
{
    return decoder->lzma2 ? &decoder->lzma2_state.decoder : &decoder->lzma;
}

/// Decodes the block into `out` as the reader would, with its checks, and calls `decoded` with the length
/// of what is final after each step. Once that says that the rest is of no use, it stops and succeeds.
template <typename progress_t>
static SRes archive_streamblock(archive_t *archive, UInt32 block, const streamedblock_t *streamed,
                                buffer_t *out, progress_t decoded)
{
    blockdecoder_t decoder;
    const scopeguard_t free_decoder([&] { LzmaDec_FreeProbs(blockdecoder_state(&decoder), &alloc_main); });
    if (const SRes result = blockdecoder_init(&decoder, streamed, out); result != SZ_OK)
        return result;
    CLzmaDec *state = blockdecoder_state(&decoder);
    ILookInStreamPtr stream = &archive->stream.vt;
    if (const SRes result = LookInStream_SeekTo(stream, archive->db.dataPos + streamed->pack_offset);
        result != SZ_OK)
        return result;

    UInt64 unread = streamed->pack_size;
    for (;;) {
        const void *input = nullptr;
        size_t available = static_cast<size_t>(std::min<UInt64>(LOOKAHEAD_SIZE, unread));
        if (const SRes result = ILookInStream_Look(stream, &input, &available); result != SZ_OK)
            return result;
        SizeT used = available;
        const SizeT before = state->dicPos;
        ELzmaStatus status;
        const SRes result =
            decoder.lzma2
                ? Lzma2Dec_DecodeToDic(&decoder.lzma2_state, out->size, static_cast<const Byte *>(input),
                                       &used, LZMA_FINISH_END, &status)
                : LzmaDec_DecodeToDic(state, out->size, static_cast<const Byte *>(input), &used,
                                      LZMA_FINISH_END, &status);
        unread -= used;
        if (result != SZ_OK)
            return result;
        const bool whole = state->dicPos == out->size && unread == 0;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK ||
            (!decoder.lzma2 && whole && status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK)) {
            if (!whole)
                return SZ_ERROR_DATA;
            break;
        }
        if (used == 0 && before == state->dicPos)
            return SZ_ERROR_DATA;
        if (const SRes skipped = ILookInStream_Skip(stream, used); skipped != SZ_OK)
            return skipped;
        if (!decoded(state->dicPos))
            return SZ_OK;
    }
    if (SzBitWithVals_Check(&archive->db.db.FolderCRCs, block) &&
        CrcCalc(out->data.get(), out->size) != archive->db.db.FolderCRCs.Vals[block])
        return SZ_ERROR_CRC;
    return SZ_OK;
}

/// The walk through the entries, in archive order.
struct reading_t {
    archive_t *archive;
    const std::wstring *path;
    const archivefilter_t *wanted;
    const archivereader_t *read;
    bool complete = true;

    UInt32 next = 0;        ///< The first entry not yet handed over or passed over.
    std::wstring name = {}; ///< Of `next`, once it is known to be wanted.
    bool next_isnamed = false;
    UInt32 stream_block = NO_BLOCK; ///< The block being streamed.
    UInt64 stream_final = 0;        ///< How much of it is final, so that CRC-checked entries there can go.
    bool stream_whole = false;      ///< All of it is final, and passed its checks.
    bytes_t stream_data = {};
    std::vector<bool> stream_failed = {}; ///< Blocks whose entries are left to the reader's block cache.
};

enum readstep_t {
    READSTEP_DONE,
    READSTEP_WAIT,   ///< The next entry lies in the block being streamed, where it is not yet final.
    READSTEP_STREAM, ///< The next entry lies in another block, which is to be streamed.
    READSTEP_FAILED, ///< The entries could not be listed.
};

/// Where an entry's data starts in its solid block; that of the entry after it is where it ends.
static UInt64 archive_blockoffset(const CSzArEx *db, UInt32 block, UInt32 index)
{
    return db->UnpackPositions[index] - db->UnpackPositions[db->FolderToFile[block]];
}

static void reading_extract(reading_t *reading, UInt32 index)
{
    archive_t *archive = reading->archive;
    bytes_t content;
    SRes result = SZ_OK;
    if (reading->stream_block != NO_BLOCK && archive->db.FileToFolder[index] == reading->stream_block) {
        const UInt64 offset = archive_blockoffset(&archive->db, reading->stream_block, index);
        const UInt64 size = SzArEx_GetFileSize(&archive->db, index);
        if (offset + size > reading->stream_data.size())
            result = SZ_ERROR_FAIL;
        else
            content = reading->stream_data.subspan(static_cast<size_t>(offset), static_cast<size_t>(size));
        if (result == SZ_OK && SzBitWithVals_Check(&archive->db.CRCs, index) &&
            CrcCalc(content.data(), content.size()) != archive->db.CRCs.Vals[index])
            result = SZ_ERROR_CRC;
    } else {
        result = archive_extract(archive, index, &content);
    }
    if (result == SZ_OK) {
        (*reading->read)(reading->name, content);
    } else {
        log_err("ERROR in driverpack_index7z(): failed to extract '%ws' from '%ws' (%d)\n",
                reading->name.c_str(), reading->path->c_str(), result);
        reading->complete = false;
    }
}

/// Hands over the entries from `next` on, for as long as each one can be had.
static readstep_t reading_advance(reading_t *reading)
{
    archive_t *archive = reading->archive;
    for (; reading->next < archive->db.NumFiles; reading->next++, reading->next_isnamed = false) {
        const UInt32 index = reading->next;
        if (!reading->next_isnamed) {
            if (SzArEx_IsDir(&archive->db, index))
                continue;
            if (!archive_getname(archive, index, &reading->name)) {
                log_err("ERROR in driverpack_index7z(): failed to list '%ws'\n", reading->path->c_str());
                return READSTEP_FAILED;
            }
            if (!(*reading->wanted)(reading->name))
                continue;
            reading->next_isnamed = true;
        }
        const UInt32 block = archive->db.FileToFolder[index];
        if (block != NO_BLOCK && SzArEx_GetFileSize(&archive->db, index) != 0) {
            if (block == reading->stream_block) {
                const UInt64 end = archive_blockoffset(&archive->db, block, index + 1);
                // Without its own CRC an entry is good only once the block has passed its checks.
                const bool final =
                    SzBitWithVals_Check(&archive->db.CRCs, index) && end <= reading->stream_final;
                if (!final && !reading->stream_whole)
                    return READSTEP_WAIT;
            } else if (reading->stream_block != NO_BLOCK) {
                return READSTEP_STREAM;
            } else if (!reading->stream_failed[block] && block != archive->block) {
                streamedblock_t streamed;
                if (archive_isstreamable(&archive->db.db, block, &streamed))
                    return READSTEP_STREAM;
            }
        }
        reading_extract(reading, index);
    }
    return READSTEP_DONE;
}

/// Streams the block of the next entry. Where it breaks off, its other entries go to the reader, which
/// decodes it in its own way and fails them as it always has.
static bool reading_stream(reading_t *reading)
{
    archive_t *archive = reading->archive;
    const UInt32 block = archive->db.FileToFolder[reading->next];
    streamedblock_t streamed;
    static_cast<void>(archive_isstreamable(&archive->db.db, block, &streamed));

    // Only one block is in memory at a time.
    ISzAlloc_Free(&alloc_main, archive->block_data);
    archive->block_data = nullptr;
    archive->block = NO_BLOCK;
    buffer_t data;
    if (!buffer_alloc(&data, SzAr_GetFolderUnpackSize(&archive->db.db, block))) {
        reading->stream_failed[block] = true;
        return true;
    }
    reading->stream_block = block;
    reading->stream_final = 0;
    reading->stream_whole = false;
    reading->stream_data = buffer_bytes(&data);
    // Once the entries that it holds are all handed over, what follows them need not be decoded: a damage
    // there would only have failed the entries that have no CRC of their own, and they wait for the end.
    bool listed = true;
    const auto hand_over = [&](size_t final) {
        reading->stream_final = final;
        const readstep_t step = listed ? reading_advance(reading) : READSTEP_FAILED;
        listed = step != READSTEP_FAILED;
        return step == READSTEP_WAIT;
    };
    const SRes result = archive_streamblock(archive, block, &streamed, &data, hand_over);
    if (result == SZ_OK) {
        reading->stream_whole = true;
        hand_over(data.size);
    } else {
        reading->stream_failed[block] = true;
    }
    reading->stream_block = NO_BLOCK;
    reading->stream_data = {};
    return listed;
}

static bool archive_readentries(archive_t *archive, const std::wstring &path, const archivefilter_t &wanted,
                                const archivereader_t &read)
{
    reading_t reading = {.archive = archive, .path = &path, .wanted = &wanted, .read = &read};
    reading.stream_failed.resize(archive->db.db.NumFolders);
    for (;;) {
        switch (reading_advance(&reading)) {
        case READSTEP_DONE: return reading.complete;
        case READSTEP_FAILED: return false;
        // Only a block that is being streamed makes an entry wait, and this is none.
        case READSTEP_WAIT:
        case READSTEP_STREAM:
            if (!reading_stream(&reading))
                return false;
            break;
        }
    }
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
