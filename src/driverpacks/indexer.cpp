/*
 * Fills a collection by walking the driverpack folder, loading the index files that can be used
 * and parsing what remains. The calling thread unpacks archives and sends their INFs and catalogs
 * through a ring to a worker, which parses them. A finish item closes each archive's pack, and one
 * stop item ends the worker. Loose files bypass the ring and are parsed on the calling thread,
 * into a pack of their own, so the two threads do not build the same pack.
 */
#include "driverpacks/indexer.h"

#include "driverpacks/archive.h"
#include "driverpacks/catalog.h"
#include "driverpacks/indexfile.h"
#include "driverpacks/infparser.h"
#include "driverpacks/ring.h"
#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "foundation/thread.h"

#include <algorithm>
#include <vector>

struct loosefile_t {
    std::wstring folder;
    std::wstring name;
};

/// One run of driverpack_genindex.
struct indexer_t {
    collection_t *collection;
    ring_t ring;
    HANDLE thr; ///< Null when it could not be started; the items are then handled as they come.
};

// Guesses from the first bytes: a leading zero byte counts as UTF-16, and so does FF followed by
// FE or with a zero in the fourth place. FF FE 5B 00 is thus converted, while "[Ver" is parsed as
// it is. The size test comes first because the fourth byte is read.
static bool inf_isutf16(bytes_t content)
{
    if (content.size() <= 4)
        return false;
    return content[0] == 0 || (content[0] == 0xFF && (content[1] == 0xFE || content[3] == 0));
}

static void driverpack_reportnomemory(size_t size)
{
    log_err("ERROR in driverpack_indexinf: malloc(%d)\n", size);
}

void driverpack_indexinf(driverpack_t *pack, std::string_view folder, std::string_view name,
                         std::span<char> content)
{
    const bytes_t bytes = bytes_fromtext({content.data(), content.size()});
    // Declared outside the branch because `content` may become a view into it, which has to last
    // until the parser returns.
    buffer_t converted;
    if (inf_isutf16(bytes)) {
        if (!buffer_alloc(&converted, bytes.size())) {
            driverpack_reportnomemory(bytes.size());
            // The pack stays usable without this INF, but the mark keeps driverpack_usesindexfile
            // from letting such an index be saved.
            pack->incomplete = true;
            return;
        }
        content = buffer_chars(&converted).first(unicode2ansi(bytes, buffer_chars(&converted)));
    }
    driverpack_parseinf(pack, folder, name, content);
}

static void inflist_handle(inflist_t *item)
{
    switch (item->kind) {
    case INFLIST_INF:
        driverpack_indexinf(item->drp, item->folder, item->name, buffer_chars(&item->data));
        break;
    case INFLIST_CATALOG:
        driverpack_parsecat(item->drp, item->folder, item->name, buffer_bytes(&item->data));
        break;
    // A broken pack still gets its hashes, so whatever could be read serves this run; it is merely
    // not saved.
    case INFLIST_FINISH_BROKEN: item->drp->incomplete = true; [[fallthrough]];
    case INFLIST_FINISH: driverpack_genhashes(item->drp); break;
    case INFLIST_STOP: break;
    }
}

// Handles items one at a time as the ring delivers them. A pack's finish item must come after all
// its files, since driverpack_genhashes works on the completed tables.
static unsigned __stdcall thread_indexinf(void *ring)
{
    for (;;) {
        inflist_t item = ring_receive(static_cast<ring_t *>(ring));
        if (item.kind == INFLIST_STOP)
            return 0;
        inflist_handle(&item);
    }
}

// Without a worker the item is handled before this returns, so the callers need no second path; a
// stop item then does nothing.
static void indexer_send(indexer_t *indexer, inflist_t item)
{
    if (indexer->thr)
        ring_send(&indexer->ring, std::move(item));
    else
        inflist_handle(&item);
}

static bool file_isindexed(const std::wstring &name)
{
    return text_endswith_nocase(name, L".inf") || text_endswith_nocase(name, L".cat");
}

/// An item without its data, for a file that file_isindexed.
static inflist_t inflist_forfile(driverpack_t *pack, std::wstring_view folder, std::wstring_view name)
{
    // file_isindexed lets just two endings through, so a name that is not an INF must be a
    // catalog.
    const inflistkind_t kind = text_endswith_nocase(name, L".inf") ? INFLIST_INF : INFLIST_CATALOG;
    return {kind, pack, text_narrow(folder), text_narrow(name)};
}

/// An index keeps the paths below a pack in the ANSI code page. A name that it cannot hold would come back as
/// another one, or as a pattern to the archiver, so its driver would be installed from somewhere else or not
/// at all.
static bool name_fitscodepage(const std::wstring &name)
{
    // A character that the code page lacks is replaced on narrowing, so the name differs once it
    // is widened again.
    return text_widen(text_narrow(name)) == name;
}

/// An entry's name becomes a path when its driver is installed.
static bool entry_issafe(const std::wstring &entry, const std::wstring &archive)
{
    // This test goes first because the path test below sees the narrowed name, which stands for
    // the real one only if nothing was lost.
    if (!name_fitscodepage(entry)) {
        log_err(
            "ERROR in driverpack_index7z(): skipped '%ws' in '%ws', whose name the code page cannot hold\n",
            entry.c_str(), archive.c_str());
        return false;
    }
    // The leading backslash is tested here and not left to driverpack_pathstaysinside, because
    // that also judges loose files, whose folder at the root is a lone backslash.
    if (!entry.starts_with(L'\\') && driverpack_pathstaysinside(text_narrow(entry)))
        return true;
    log_err("ERROR in driverpack_index7z(): skipped unsafe name '%ws' in '%ws'\n", entry.c_str(),
            archive.c_str());
    return false;
}

static void driverpack_index7z(indexer_t *indexer, driverpack_t *pack)
{
    const std::wstring archive = driverpack_getpath(pack);
    log_con("Indexing %ws\n", archive.c_str());

    bool all_sent = true;
    const auto wanted = [&](const std::wstring &entry) {
        return file_isindexed(entry) && entry_issafe(entry, archive);
    };
    const auto send = [&](std::wstring_view entry, bytes_t content) {
        // For "a\b\c.inf" the name starts at 4, giving "a\b\" and "c.inf". Without a backslash,
        // rfind yields npos, which wraps to 0 when 1 is added, so the folder is empty.
        const size_t name_start = entry.rfind(L'\\') + 1;
        inflist_t item = inflist_forfile(pack, entry.substr(0, name_start), entry.substr(name_start));
        if (buffer_copy(&item.data, content)) {
            indexer_send(indexer, std::move(item));
        } else {
            driverpack_reportnomemory(content.size());
            all_sent = false;
        }
    };
    const bool all_read = archive_read(archive, wanted, send);
    // Sent even after a failure, as the pack needs its finishing step. The outcome travels in the
    // item because the worker may still be parsing into the pack.
    indexer_send(indexer, {all_read && all_sent ? INFLIST_FINISH : INFLIST_FINISH_BROKEN, pack});
}

static void indexer_readarchives(indexer_t *indexer)
{
    const collection_t *collection = indexer->collection;
    // Cannot be zero where it divides below, since the pack being read was itself counted. With
    // four packs to read, the second reports 1 * 1000 / 4 = 250.
    const int32_t drp_toindex = collection_counttoindex(collection);
    int32_t drp_indexed = 0;
    for (driverpack_t *pack : collection_archives(collection)) {
        if (pack->loaded)
            continue;
        collection_report(collection, {INDEXSTAGE_READING, driverpack_getpath(pack), drp_indexed, drp_toindex,
                                       drp_indexed * 1000 / drp_toindex});
        driverpack_index7z(indexer, pack);
        drp_indexed++;
    }
}

static void driverpack_indexloose(driverpack_t *pack, const std::vector<loosefile_t> &files)
{
    // The 1 covers the backslash after the root. With root "D:\drp", the folder "D:\drp\net"
    // leaves "net"; the root itself is one character shorter than this, so std::min makes it leave
    // an empty string.
    const size_t root_length = pack->collection->driverpack_dir.size() + 1;
    for (const loosefile_t &file : files) {
        const std::wstring below_root = file.folder.substr(std::min(root_length, file.folder.size()));
        const std::wstring path = path_join(file.folder, file.name);
        // Only the part below the root goes into the index, so the root may hold characters
        // outside the code page. A file skipped here does not mark the pack incomplete, unlike one
        // that fails to be read.
        if (!name_fitscodepage(path_join(below_root, file.name))) {
            log_err("ERROR in collection_scanfolder(): skipped '%ws', whose name the code page cannot hold\n",
                    path.c_str());
            continue;
        }
        inflist_t item = inflist_forfile(pack, below_root + L'\\', file.name);
        if (file_read(path, &item.data)) {
            inflist_handle(&item);
        } else {
            log_err("ERROR in collection_scanfolder(): failed to read '%ws' (%ws)\n", path.c_str(),
                    errno_str());
            pack->incomplete = true;
        }
    }
    driverpack_genhashes(pack);
}

/// Adds an empty pack for every archive under the root, and returns the loose INF and catalog files.
static std::vector<loosefile_t> collection_scanfolder(collection_t *collection)
{
    std::vector<loosefile_t> loose;
    folder_walk(collection->driverpack_dir, [&](const std::wstring &folder, const std::wstring &name) {
        if (file_isindexed(name))
            loose.push_back({folder, name});
        else if (text_endswith_nocase(name, L".7z") && !collection_addpack(collection, folder, name))
            log_err("ERROR in collection_scanfolder(): no memory for '%ws'\n",
                    path_join(folder, name).c_str());
    });
    return loose;
}

static void collection_fill(collection_t *collection, driverpack_t *unpacked)
{
    const std::vector<loosefile_t> loose = collection_scanfolder(collection);
    // Has to come before any index is loaded, or two packs could both take the tables from one
    // file.
    collection_marksharednames(collection);
    if (!(flags & FLAG_REINDEX))
        collection_loadindexes(collection);

    indexer_t indexer = {collection, {}, nullptr};
    if (ring_init(&indexer.ring))
        indexer.thr = thread_start(thread_indexinf, &indexer.ring);
    indexer_readarchives(&indexer);
    // The loose files were merely listed so far; they are opened only if their index cannot be
    // loaded.
    if (!driverpack_loadindex(unpacked))
        driverpack_indexloose(unpacked, loose);
    // Goes last, so that the worker has handled the items of every pack when the join returns. The
    // ring may be freed only then, because the worker receives from it until it stops.
    indexer_send(&indexer, {INFLIST_STOP});
    thread_join(indexer.thr, L"driverpack_genindex", L"thr");
    ring_free(&indexer.ring);

    collection_report(collection, {INDEXSTAGE_DONE});
    if (collection_archives(collection).empty() && !(flags & FLAG_PATHMODE))
        collection_report(collection, {INDEXSTAGE_NOARCHIVES});
}

void driverpack_genindex(collection_t *collection)
{
    timer_start(&time_indexes);
    collection_clear(collection);
    if (driverpack_t *unpacked = collection_addpack(collection, collection->driverpack_dir, UNPACKED_NAME))
        collection_fill(collection, unpacked);
    // Cleared even if no pack could be added, so a request to reindex holds for one call.
    flags &= ~FLAG_REINDEX;
    timer_stop(&time_indexes);
}
