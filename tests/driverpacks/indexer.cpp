/*
 * Runs the indexer over archives and loose files, whole, damaged, locked or of unsupported
 * methods, and checks the packs, the log, the progress and the saved index files. Most tests write
 * archives below "drivers", load them through the stick_t fixture, and compare pack_summary with
 * FIXTURE_SUMMARY. Running the same fixture again shows whether an index was saved: an archive
 * that has one is not read a second time. The last test drives the ring alone, with a sending
 * thread and a receiving one.
 */
#include "driverpacks/indexer.h"

#include "driverpacks/packs.h"
#include "driverpacks/ring.h"
#include "foundation/folder.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "foundation/thread.h"

#include <doctest/doctest.h>

using lines_t = std::vector<std::string>;

TEST_CASE_FIXTURE(stick_t,
                  "archives of each method, solid or not, are indexed, saved and loaded back identical")
{
    // The long ones hold one solid block that is decoded in many steps, with entries between them and a
    // large file after the last.
    const std::wstring names[] = {L"lzma-on", L"lzma-off", L"lzma2-on",  L"lzma2-off",
                                  L"bcj2-on", L"bcj2-off", L"lzma-long", L"lzma2-long"};
    for (const std::wstring &name : names)
        write_file(L"drivers\\" + name + L".7Z", fixture_archive(name));

    // The first run has no indexes yet and has to read every archive; what it builds is kept in
    // `images` for comparison.
    CHECK(!contains(stick_run(this), "ERROR"));
    std::vector<std::string> images;
    for (const std::wstring &name : names) {
        driverpack_t *pack = stick_pack(this, L"drivers\\" + name + L".7Z");
        CHECK(pack_summary(pack) == FIXTURE_SUMMARY);
        CHECK(pack->inffile_heap.items == 4);
        images.push_back(pack_image(pack));
    }

    // No "Indexing" line appears, so every pack now comes from its saved index.
    CHECK(stick_run(this) == "Saving indexes...\ndone\n");
    for (size_t i = 0; i < std::size(names); i++)
        CHECK(pack_image(stick_pack(this, L"drivers\\" + names[i] + L".7Z")) == images[i]);
}

TEST_CASE_FIXTURE(stick_t, "loose files go into the first pack, by their folder below the root")
{
    // The first load has loose files and no archives at all.
    const std::wstring root = fixture_path(L"indexer/pack");
    stick_load(this, root);
    REQUIRE(collection_packs(&collection).size() == 1);
    // Only the first line of the summary gains a backslash: that INF lies in the root itself,
    // while those in subfolders are listed without one.
    CHECK(pack_summary(stick_pack(this, root + L"\\unpacked.7z")) == std::string("\\") + FIXTURE_SUMMARY);
    CHECK(progress == lines_t{"done", "no archives"});

    // In this mode a folder without archives is not reported, not even one that does not exist.
    flags |= FLAG_PATHMODE;
    stick_load(this, L"missing");
    CHECK(progress == lines_t{"done"});
}

TEST_CASE_FIXTURE(stick_t, "progress counts only the archives that are read and saved")
{
    // Indexed on its own first, so that the next run finds its index and leaves it out of the
    // count.
    write_file(L"drivers\\b.7z", fixture_archive());
    stick_run(this);
    for (const std::wstring name : {L"a", L"c", L"d"})
        write_file(L"drivers\\" + name + L".7z", fixture_archive());

    CHECK(stick_run(this) ==
          "Indexing drivers\\a.7z\nIndexing drivers\\c.7z\nIndexing drivers\\d.7z\n"
          "Saving indexes...\nSaving indexes for 'drivers\\a.7z'\n"
          "Saving indexes for 'drivers\\c.7z'\nSaving indexes for 'drivers\\d.7z'\ndone\n");
    // The last number is in thousandths: one of three archives read is 333 and two are 666. Saving
    // has a scale of its own, which ends at 1000.
    CHECK(progress == lines_t{"reading drivers\\a.7z 0/3 0", "reading drivers\\c.7z 1/3 333",
                              "reading drivers\\d.7z 2/3 666", "done", "compressing drivers\\a.7z 1/3 500",
                              "compressing drivers\\c.7z 2/3 750", "compressing drivers\\d.7z 3/3 1000",
                              "done"});
}

TEST_CASE_FIXTURE(stick_t, "several hundred archives are all indexed")
{
    constexpr size_t ARCHIVES = 600;
    const std::string archive = fixture_archive();
    // The remainder spreads the archives over seven folders: number 9 becomes drivers\2\9.7z.
    for (size_t i = 0; i < ARCHIVES; i++)
        write_file(L"drivers\\" + std::to_wstring(i % 7) + L"\\" + std::to_wstring(i) + L".7z", archive);

    verbose = 0;
    stick_load(this);
    // One more than the archives, since the first pack is the one for loose files; subspan(1)
    // passes over it below.
    REQUIRE(collection_packs(&collection).size() == ARCHIVES + 1);
    for (driverpack_t *pack : collection_packs(&collection).subspan(1))
        REQUIRE(pack_summary(pack) == FIXTURE_SUMMARY);
}

TEST_CASE_FIXTURE(stick_t, "an archive that cannot be read gets an error and no index, until it is whole")
{
    const std::string whole = fixture_archive();
    std::string garbled = whole;
    // The first 32 bytes of a 7z file are its signature header. Byte 40 lies behind them, so the
    // file still starts like a proper archive.
    garbled.replace(40, 8, "garbled!");

    // An empty file, plain text, half an archive, one with eight bytes overwritten, and one packed
    // with a method that the reader lacks.
    for (const std::string &broken :
         {std::string(), std::string("not an archive, though long enough for one"),
          whole.substr(0, whole.size() / 2), garbled, fixture_archive(L"bzip2")}) {
        CAPTURE(broken.size());
        write_file(L"drivers\\a.7z", broken);
        CHECK(contains(stick_run(this), "Indexing drivers\\a.7z\nERROR in "));
        CHECK(pack_summary(stick_pack(this, L"drivers\\a.7z")) == "");
        // With no index saved, the next run reads the archive again and does not take the failure
        // for an empty pack.
        CHECK(folder_list(L"indexes").empty());
    }

    write_file(L"drivers\\a.7z", whole);
    // Share mode 0 keeps everyone else from opening the file, as during a copy. The archive itself
    // is whole, so only the open handle stands in the way.
    HANDLE copier = CreateFileW(L"drivers\\a.7z", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(contains(stick_run(this), "Indexing drivers\\a.7z\nERROR in "));
    CloseHandle(copier);

    // Nothing in the archive has changed since the failed run. It is read now only because that
    // run left no index behind.
    stick_run(this);
    CHECK(pack_summary(stick_pack(this, L"drivers\\a.7z")) == FIXTURE_SUMMARY);
    CHECK(path_exists(L"indexes\\a.bin"));
}

TEST_CASE_FIXTURE(stick_t, "an archive that the reader cannot unpack is logged with the reader's own code")
{
    // SZ_ERROR_UNSUPPORTED, and no CRC error: nothing was unpacked that a CRC could be checked over.
    std::string each_entry;
    // Catalogues and INFs both fail, each with a line of its own, in the order of the archive.
    for (const char *entry :
         {"root.cat", "root.inf", "sub\\deeper\\WIDE.CAT", "sub\\deeper\\Wide.INF", "sub\\plain.inf"})
        each_entry += text_format(
            "ERROR in driverpack_index7z(): failed to extract '%s' from 'drivers\\a.7z' (4)\n", entry);
    // With the first four the list of entries can be read and each entry fails alone. When the
    // headers are encrypted not even the names are known, so there is one error for the archive.
    const std::pair<const wchar_t *, std::string> cases[] = {
        {L"bzip2", each_entry},
        {L"ppmd", each_entry},
        {L"swap4", each_entry},
        {L"aes", each_entry},
        {L"aes-headers", "ERROR in driverpack_index7z(): 'drivers\\a.7z' is not a readable 7z archive (4)\n"},
    };
    for (const auto &[name, errors] : cases) {
        CAPTURE(text_narrow(name));
        write_file(L"drivers\\a.7z", fixture_archive(name));
        CHECK(stick_run(this) == "Indexing drivers\\a.7z\n" + errors + "Saving indexes...\ndone\n");
        CHECK(pack_summary(stick_pack(this, L"drivers\\a.7z")) == "");
    }
}

TEST_CASE_FIXTURE(stick_t, "a damaged INF is left out, and the others serve for this run only")
{
    std::string archive = fixture_archive(L"stored");
    // A stored archive holds its text as it is, so the ID can be found and changed in place. Both
    // words have seven letters, so no size or offset moves and only the content of root.inf is
    // wrong.
    write_file(L"drivers\\a.7z", archive.replace(archive.find("EXAMPLE\\ROOT"), 7, "DAMAGED"));

    CHECK(contains(stick_run(this), "ERROR in driverpack_index7z(): failed to extract 'root.inf'"));
    const std::string all = FIXTURE_SUMMARY;
    // Drops the first line, which belongs to root.inf; the other INFs must still be there.
    CHECK(pack_summary(stick_pack(this, L"drivers\\a.7z")) == all.substr(all.find('\n') + 1));
    // Saving the partial result would make the loss permanent, as later runs would load it.
    CHECK(folder_list(L"indexes").empty());
}

TEST_CASE_FIXTURE(stick_t,
                  "whichever byte of an archive is damaged, it is read whole or known to be incomplete")
{
    verbose = 0;
    for (const std::wstring name : {L"bcj2-on", L"lzma2-off"}) {
        const std::string whole = fixture_archive(name);
        // Tries every third byte, which keeps the number of loads down.
        for (size_t at = 0; at < whole.size(); at += 3) {
            CAPTURE(at);
            // Each turn starts from a fresh copy of the whole archive and inverts all eight bits
            // of one byte, so the byte is certain to differ.
            write_file(L"drivers\\a.7z", std::string(whole).replace(at, 1, 1, static_cast<char>(~whole[at])));
            stick_load(this);
            driverpack_t *pack = stick_pack(this, L"drivers\\a.7z");
            // Some damage may have no effect on what is read. What must not happen is a wrong
            // summary in a pack that counts as complete.
            REQUIRE((pack_summary(pack) == FIXTURE_SUMMARY || pack->incomplete));
        }
    }
}

TEST_CASE_FIXTURE(stick_t, "entries whose names are absolute or climb out are logged and passed over")
{
    write_file(L"drivers\\a.7z", fixture_archive(L"unsafe"));
    const std::string logged = stick_run(this);
    for (const std::string name :
         {"\\absolute.inf", "C:\\drive.inf", "..\\climbing.inf", "sub\\..\\..\\returning.cat"})
        CHECK_MESSAGE(contains(logged, "unsafe name '" + name + "'"), name);
    // Two dots within a name do not climb anywhere, so "safe..inf" has to stay.
    CHECK(pack_summary(stick_pack(this, L"drivers\\a.7z")) == "safe..inf EXAMPLE\\SAFE \n");
}

constexpr int RING_ITEMS = 3000;

// Item 0 is empty, most others are as many bytes long as their number, and items 1099 and 2199
// have 12 MB each.
static size_t ring_itemsize(int number)
{
    // Some are larger than all that the ring may hold at once.
    return number % 1100 == 1099 ? 12 << 20 : number;
}

static unsigned __stdcall ring_sendall(void *ring)
{
    for (int i = 0; i < RING_ITEMS; i++) {
        // The name carries the number, by which the receiver checks the order.
        inflist_t item = {.kind = INFLIST_INF, .name = std::to_string(i)};
        static_cast<void>(buffer_alloc(&item.data, ring_itemsize(i)));
        ring_send(static_cast<ring_t *>(ring), std::move(item));
    }
    return 0;
}

TEST_CASE("the ring hands over more items and bytes than it holds, in order")
{
    ring_t ring;
    REQUIRE(ring_init(&ring));
    // Sender and receiver need a thread each: with more items than the ring holds, sending them
    // all before receiving any would wait forever.
    HANDLE sender = thread_start(ring_sendall, &ring);
    int in_order = 0;
    for (int i = 0; i < RING_ITEMS; i++) {
        const inflist_t item = ring_receive(&ring);
        // Counted and not checked one by one, so the loop takes out every item even after a
        // mismatch and the sender can finish.
        in_order += item.name == std::to_string(i) && item.data.size == ring_itemsize(i);
    }
    // The sender uses the ring until it returns, so it has to be joined before the ring is freed.
    thread_join(sender, L"test", L"sender");
    ring_free(&ring);
    CHECK(in_order == RING_ITEMS);
}
