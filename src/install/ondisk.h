// What a path below a folder names on disk, told apart from what only its spelling says: a short name that
// stands for another entry, a level that cannot be looked at, a link on the way.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

/// The form of a full path that Windows takes as it stands, also beyond MAX_PATH: the archiver writes those.
[[nodiscard]] std::wstring path_verbatim(const std::wstring &full);

/// True only when Windows says so. What merely cannot be looked at may well be somebody's.
[[nodiscard]] bool path_ismissing(const std::wstring &full);

/// The last part of a path.
[[nodiscard]] std::wstring_view path_leaf(std::wstring_view path);

/// Whether it is there, and its own name, which is not the one asked for where the path gives a short name.
struct ondisk_t {
    bool found;
    bool unknown; ///< It cannot be told, which is no proof that nothing is there.
    std::wstring name;
    DWORD attributes;
    DWORD tag; ///< Of a reparse point.
};

[[nodiscard]] ondisk_t path_find(const std::wstring &full);

/// A link that Windows follows to another place: a junction, a symbolic link, a mount point. Other reparse
/// points, such as those of files that are kept in the cloud or deduplicated, hold what they seem to.
[[nodiscard]] bool ondisk_islink(const ondisk_t *entry);

[[nodiscard]] bool path_islink(const std::wstring &full);

/// Whether a level of the path below the root, the last one included, is a link, or cannot be looked at.
[[nodiscard]] bool path_crosseslink(const std::wstring &root, const std::wstring &relative);

enum entrystate_t {
    ENTRY_ABSENT, ///< Nothing is there, something of another name, or the way there leads through a link.
    ENTRY_EXACT,  ///< The entry of that name, reached at every level by the name on disk and through no link.
    ENTRY_UNKNOWN, ///< A level cannot be looked at.
};

/// What a path below the root names. Whatever is removed or moved must be ENTRY_EXACT: someone who may write
/// to the folder could otherwise steer it anywhere, and a short name may come to stand for another entry.
[[nodiscard]] entrystate_t path_state(const std::wstring &root, const std::wstring &relative);
