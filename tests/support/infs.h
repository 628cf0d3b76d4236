// Made-up INF files and catalogs, and driverpacks of them that exist only in memory.
#pragma once

#include "driverpacks/collection.h"

#include <string>
#include <string_view>
#include <vector>

/// An INF with one model line. As it stands, it gives a device with that ID exactly one candidate, which is
/// signed for every Windows.
struct testinf_t {
    std::vector<std::string> ids = {}; ///< Of the model line.
    std::string description = "Example driver";
    std::string folder = "example\\";
    std::string name = "example.inf";
    std::string date = "06/15/2012"; ///< Empty for no DriverVer line.
    std::string version = "2.0.0.0";
    /// Each has a models section that holds the line; "" is the undecorated section.
    std::vector<std::string> decorations = {"NT"};
    std::string installext =
        ".NT";             ///< The line names "Install", and the INF has that section with this ending.
    int featurescore = -1; ///< -1 for none.
    std::string catalogkey = "CatalogFile";                     ///< Empty for an unsigned driver.
    std::string osattr = "2:5.1,2:5.2,2:6.0,2:6.1,2:6.2,2:6.3"; ///< Empty for no catalog file.
    std::string models = "Models"; ///< The name of the models sections, before their decorations.
};

struct testpack_t {
    std::wstring name = L"example.7z";
    std::vector<testinf_t> infs = {};
    bool loose = false; ///< The INFs lie loose in the folder. Only for the first pack.
};

[[nodiscard]] std::string testinf_text(const testinf_t &inf);

/// The name of the catalog file that the INF's text asks for.
[[nodiscard]] std::string testinf_catalogname(const testinf_t &inf);

/// As much of a catalog file as the indexer reads.
[[nodiscard]] std::string catalog_bytes(std::string_view osattr);

/// Appends an indexed pack that claims to lie in the collection's folder.
driverpack_t *testpack_add(const testpack_t &pack, collection_t *collection);
