// Creating, listing and walking folders.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct folderentry_t {
    std::wstring name;
    uint32_t attributes; ///< FILE_ATTRIBUTE_* bits.
};

[[nodiscard]] bool folderentry_isfolder(const folderentry_t *entry);

[[nodiscard]] bool folder_exists(const std::wstring &path);

/// Creates the folder and every missing folder above it. Failures are logged.
void mkdir_r(const std::wstring &path);

/// The entries of one folder in the order Windows lists them, without "." and "..".
/// Empty when it cannot be listed.
[[nodiscard]] std::vector<folderentry_t> folder_list(const std::wstring &folder);

using foldervisitor_t = std::function<void(const std::wstring &folder, const std::wstring &name)>;

/// Visits every file under `root`, depth first. Each folder is `root`, then a backslash and a name for every
/// level. Links to folders are followed, but not to a folder that the walk has seen.
void folder_walk(const std::wstring &root, const foldervisitor_t &visit);
