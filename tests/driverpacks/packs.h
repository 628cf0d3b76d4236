// Loading collections in a workspace, and what their packs hold in a form that is easy to compare.
#pragma once

#include "driverpacks/collection.h"
#include "support/logcapture.h"
#include "support/lonepack.h"
#include "support/savedoptions.h"
#include "support/workspace.h"

#include <string>
#include <vector>

/// Parses the text into the pack.
void pack_addinf(driverpack_t *pack, std::string text, std::string_view folder = "f\\",
                 std::string_view name = "a.inf");

[[nodiscard]] std::string pack_image(const driverpack_t *pack);

/// The positions in `HWID_list` that the pack's hash gives for an ID.
[[nodiscard]] std::vector<int32_t> pack_lookup(driverpack_t *pack, std::string_view id);

/// A sorted line for each entry: its INF, its ID and its catalog's attributes. The hash must lead to each.
[[nodiscard]] std::string pack_summary(driverpack_t *pack);

/// The summary of tests/fixtures/indexer/pack as an archive.
constexpr char FIXTURE_SUMMARY[] = "root.inf EXAMPLE\\ROOT 2:5.1\n"
                                   "sub\\deeper\\Wide.INF EXAMPLE\\WIDE 2:6.1\n"
                                   "sub\\plain.inf EXAMPLE\\PLAIN \n";

/// One of the archives that setup.cmake makes.
[[nodiscard]] std::string fixture_archive(const std::wstring &name = L"lzma2-on");

/// A workspace with the folders "drivers", "indexes" and "reports", and the collection loaded from them last.
struct stick_t {
    stick_t();
    ~stick_t();

    workspace_t workspace;
    savedoptions_t options;
    logcapture_t capture;
    collection_t collection;
    std::wstring index_folder = L"indexes";

    /// Of the last load and what followed it: "reading <archive> <done>/<total> <per mille>" and the like.
    static inline std::vector<std::string> progress;
};

/// Loads the collection anew, with the options in force.
void stick_load(stick_t *stick, const std::wstring &root = L"drivers", bool external = false);

/// Loads and saves, as a run of the program does, and returns what that logged.
std::string stick_run(stick_t *stick, const std::wstring &root = L"drivers", bool external = false);

/// Fails the test when there is no pack with that folder and name.
[[nodiscard]] driverpack_t *stick_pack(const stick_t *stick, const std::wstring &path);
