/*
 * Ties each pack to a file in `index_dir` and decides when that file is read, written or deleted.
 * driverpack_usesindexfile is the common gate: a pack that it turns down neither loads nor saves
 * an index, and does not protect a file from deletion. Shared names must be marked before loading,
 * and loading sets `loaded`, by which the later steps tell built packs from loaded ones. The
 * container functions take care of version and compression, and the image functions of the tables
 * inside.
 */
#include "driverpacks/indexfile.h"

#include "driverpacks/indeximage.h"
#include "foundation/container.h"
#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "foundation/thread.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <set>

constexpr std::wstring_view ARCHIVE_EXTENSION = L".7z";

// With root "D:\drp", the archive "net.7z" in "D:\drp\x y" becomes "net", then "net\x y", then
// "net_x_y.bin". The characters are replaced before `folder` is joined on, so that path keeps its
// own backslashes and spaces.
std::wstring driverpack_getindexname(const driverpack_t *pack, const std::wstring &folder,
                                     const wchar_t *extension)
{
    std::wstring name = driverpack_getname(pack);
    // Cuts four characters without looking at them; a shorter name becomes empty instead of
    // wrapping the size below zero.
    name.resize(name.size() - std::min(name.size(), ARCHIVE_EXTENSION.size()));
    const std::wstring_view location = driverpack_getfolder(pack);
    name += location.substr(std::min(location.size(), pack->collection->driverpack_dir.size()));
    std::ranges::replace_if(
        name, [](wchar_t c) { return c == L' ' || c == L'\\'; }, L'_');
    return path_join(folder, name + L'.' + extension);
}

static std::wstring driverpack_indexpath(const driverpack_t *pack)
{
    return driverpack_getindexname(pack, pack->collection->index_dir, L"bin");
}

static bool driverpack_usesindexfile(const driverpack_t *pack)
{
    if (pack->collection->external || pack->name_shared || pack->incomplete)
        return false;
    return !driverpack_isloose(pack) || (flags & FLAG_KEEPUNPACKEDINDEX);
}

void collection_marksharednames(collection_t *collection)
{
    std::map<std::wstring, driverpack_t *> owners;
    for (driverpack_t *pack : collection_packs(collection)) {
        if (!driverpack_usesindexfile(pack))
            continue;
        // Upper case, because Windows file names ignore case. On a clash, emplace keeps the first
        // pack as owner, so a third one with the same name meets that owner too and all three end
        // up marked.
        const auto [owner, is_first] = owners.emplace(text_upper(driverpack_indexpath(pack)), pack);
        if (is_first)
            continue;
        pack->name_shared = owner->second->name_shared = true;
        log_con("NOTE: '%ws' and '%ws' cannot share an index file; rename one of them\n",
                driverpack_getpath(owner->second).c_str(), driverpack_getpath(pack).c_str());
    }
}

bool driverpack_checkindex(const driverpack_t *pack)
{
    return driverpack_usesindexfile(pack) &&
           container_check(driverpack_indexpath(pack), INDEX_VERSION) == CONTAINER_OK;
}

bool driverpack_loadindex(driverpack_t *pack)
{
    if (!driverpack_checkindex(pack))
        return false;
    const std::wstring path = driverpack_indexpath(pack);
    buffer_t image;
    pack->loaded =
        container_read(path, INDEX_VERSION, pack->collection->flags & FLAG_LZMA, &image) == CONTAINER_OK &&
        driverpack_loadimage(pack, buffer_bytes(&image));
    // A file that is absent or of another version has already returned above without a message, so
    // this concerns files whose header passed but whose content did not.
    if (!pack->loaded)
        log_con("NOTE: damaged index file '%ws' is rebuilt\n", path.c_str());
    return pack->loaded;
}

/// Each pack is taken by exactly one thread.
struct loadqueue_t {
    std::span<driverpack_t *> packs;
    std::atomic<size_t> next = 0;
};

static unsigned __stdcall loadqueue_run(void *argument)
{
    auto *queue = static_cast<loadqueue_t *>(argument);
    // The atomic increment hands each position to one thread. `next` runs past the end once for
    // each thread, which is how the loops stop.
    for (size_t taken = queue->next++; taken < queue->packs.size(); taken = queue->next++)
        static_cast<void>(driverpack_loadindex(queue->packs[taken]));
    // A failed load needs no handling here: `loaded` stays false, and indexer_readarchives goes by
    // that.
    return 0;
}

void collection_loadindexes(collection_t *collection)
{
    // This is what the user waits for at every start, and nearly all of it is decoding.
    loadqueue_t queue = {collection_archives(collection)};
    // The calling thread works through the same queue, so if no thread starts it simply takes all
    // the packs. The join must precede the return because `queue` lives on this stack.
    HANDLE thr = thread_start(loadqueue_run, &queue);
    loadqueue_run(&queue);
    thread_join(thr, L"collection_loadindexes", L"thr");
}

int32_t collection_counttoindex(const collection_t *collection)
{
    return std::ranges::count(collection_archives(collection), false, &driverpack_t::loaded);
}

void driverpack_saveindex(const driverpack_t *pack)
{
    const std::wstring path = driverpack_indexpath(pack);
    if (!canwrite(path)) {
        log_err("ERROR in driverpack_saveindex(): Write-protected,'%ws'\n", path.c_str());
        return;
    }
    buffer_t image;
    // Set beforehand so that a failed allocation, which may leave errno alone, is not logged with
    // the code of some earlier error.
    errno = ENOMEM;
    if (!driverpack_saveimage(pack, &image) ||
        !container_write(path, INDEX_VERSION, pack->collection->flags & FLAG_LZMA, buffer_bytes(&image)))
        log_err("ERROR in driverpack_saveindex(): failed to write '%ws' (%ws)\n", path.c_str(), errno_str());
}

static void collection_savebuilt(const collection_t *collection)
{
    const std::span<driverpack_t *> packs = collection_packs(collection);
    const int32_t built = std::ranges::count(packs, false, &driverpack_t::loaded);
    log_con("Saving indexes...\n");

    int32_t step = 0;
    for (const driverpack_t *pack : packs) {
        if (pack->loaded)
            continue;
        // Counted before the test below because `built` includes the packs skipped there. With
        // four built packs, the second gives 2 * 1000 / 4 = 500.
        step++;
        if (!driverpack_usesindexfile(pack))
            continue;
        if (flags & FLAG_LZMA) {
            const std::wstring archive = driverpack_getpath(pack);
            log_con("Saving indexes for '%ws'\n", archive.c_str());
            collection_report(collection,
                              {INDEXSTAGE_COMPRESSING, archive, step - 1, built - 1, step * 1000 / built});
        }
        driverpack_saveindex(pack);
    }
    collection_report(collection, {INDEXSTAGE_DONE});
    log_con("done\n");
}

/// The folder may be anything that the user named, so a file has to prove that it is one of ours.
static bool file_isindex(const std::wstring &path)
{
    // An unfinished file goes by its name alone, as its content may have been cut off anywhere.
    if (text_endswith_nocase(path, std::wstring(L".bin") + UNFINISHED_ENDING))
        return true;
    if (!text_endswith_nocase(path, L".bin"))
        return false;
    const containerresult_t result = container_check(path, INDEX_VERSION);
    // Any other result counts as ours, so files of an older version are cleared away too, while
    // one that cannot be read is left alone.
    return result != CONTAINER_IOERROR && result != CONTAINER_FOREIGN;
}

static void collection_deletestale(const collection_t *collection)
{
    if (!canwrite(collection->index_dir)) {
        log_err("ERROR in collection_save(): Write-protected,'%ws'\n", collection->index_dir.c_str());
        return;
    }
    std::set<std::wstring> owned;
    for (const driverpack_t *pack : collection_packs(collection)) {
        // Packs with a shared name or an incomplete index own nothing, so a file left under their
        // name from an earlier run is deleted.
        if (driverpack_usesindexfile(pack))
            owned.insert(text_upper(driverpack_indexpath(pack)));
    }
    for (const folderentry_t &entry : folder_list(collection->index_dir)) {
        const std::wstring path = path_join(collection->index_dir, entry.name);
        // The file is opened last, after the tests that need just its name and kind.
        if (folderentry_isfolder(&entry) || owned.contains(text_upper(path)) || !file_isindex(path))
            continue;
        console_print("Deleting %ws\n", path.c_str());
        DeleteFileW(path.c_str());
    }
}

void collection_save(const collection_t *collection)
{
    timer_start(&time_indexsave);
    // An external collection neither writes to the index folder nor deletes from it.
    if (!collection->external) {
        collection_savebuilt(collection);
        collection_deletestale(collection);
    }
    timer_stop(&time_indexsave);
}
