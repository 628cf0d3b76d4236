// Paths, and reading and replacing whole files. A failure leaves its reason in errno; see errno_str.
#pragma once

#include "foundation/buffer.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

struct retryheld_t;

struct filecloser_t {
    void operator()(FILE *file) const { std::fclose(file); }
};
using file_t = std::unique_ptr<FILE, filecloser_t>;

/// The folder, a backslash unless it ends in a slash of either kind, and the name.
[[nodiscard]] std::wstring path_join(std::wstring_view folder, std::wstring_view name);

/// Everything before the last separator; empty when there is none.
[[nodiscard]] std::wstring path_parent(std::wstring_view path);

/// The full path, without "." and ".." and with single backslashes; unchanged when Windows cannot tell.
[[nodiscard]] std::wstring path_absolute(const std::wstring &path);

/// The path as the user would write it, without the prefix that lifts MAX_PATH.
[[nodiscard]] std::wstring path_plain(const std::wstring &path);

/// The length of the leading "C:" or "\\server\share", which nobody can create, also behind the prefix
/// that lifts MAX_PATH, where a volume's own name can stand in their place.
[[nodiscard]] size_t path_rootlength(std::wstring_view path);

/// False when the path's volume is read-only. A path without a drive letter or a share counts as on the
/// current drive.
[[nodiscard]] bool canwrite(std::wstring_view path);

/// Whether a file or folder of that name exists.
[[nodiscard]] bool file_exists(const std::wstring &path);

/// Null on failure.
[[nodiscard]] file_t file_open(const std::wstring &path, const wchar_t *mode);

/// Waits a little for another program that holds the file (foundation/retry.h).
[[nodiscard]] bool file_read(const std::wstring &path, buffer_t *content);

/// What file_replace adds to the name while it writes. Only a run that was killed leaves such a file.
constexpr wchar_t UNFINISHED_ENDING[] = L".kfwtmp";

/// Writes the pieces under a temporary name and then moves the file into place: whatever happens
/// meanwhile, `path` holds either all of its old content or all of the new. Each step waits a little for
/// another program that holds the file, as `held` allows (foundation/retry.h).
[[nodiscard]] bool file_replace(const std::wstring &path, std::initializer_list<bytes_t> pieces,
                                retryheld_t *held = nullptr);

/// The text for the calling thread's errno.
[[nodiscard]] const wchar_t *errno_str();
