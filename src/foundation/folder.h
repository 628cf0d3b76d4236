// Creating, listing and walking folders.
#pragma once

#include <compare>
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

/// A file or folder as its volume knows it: the same by whichever path it is reached, be it another drive
/// letter, a link, a short name or a verbatim path.
struct folderid_t {
    uint32_t volume;
    uint32_t index_high;
    uint32_t index_low;
    auto operator<=>(const folderid_t &) const = default;
};

/// False when it cannot be opened.
[[nodiscard]] bool folder_identify(const std::wstring &path, folderid_t *id);

/// The folder and every folder above it, as they lie on disk, up to the root of the drive or share. A
/// folder that does not exist is left out, and so is where it would be. Above a link this is both what its
/// path names and, where Windows can tell (from Vista on), what it leads to.
[[nodiscard]] std::vector<folderid_t> folder_lineage(const std::wstring &path);

/// Whether `inner` is the folder `outer` or lies below it on disk, whatever either path's spelling. A folder
/// that does not exist yet lies where the nearest one above it does. False when `outer` does not exist.
[[nodiscard]] bool folder_contains(const std::wstring &outer, const std::wstring &inner);

/// Creates the folder and every missing folder above it. Failures are logged.
void mkdir_r(const std::wstring &path);

/// The entries of one folder in the order Windows lists them, without "." and "..".
/// Empty when it cannot be listed.
[[nodiscard]] std::vector<folderentry_t> folder_list(const std::wstring &folder);

using foldervisitor_t = std::function<void(const std::wstring &folder, const std::wstring &name)>;

/// Visits every file under `root`, depth first. Each folder is `root`, then a backslash and a name for every
/// level. Links to folders are followed, but not to a folder that the walk has seen.
void folder_walk(const std::wstring &root, const foldervisitor_t &visit);
