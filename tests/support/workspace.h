// Files for tests: a temporary folder to work in, the fixtures, and what the build has made.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// While it lives, the current folder is a new, empty one on drive C:. It is removed afterwards with
/// all that it holds.
struct workspace_t {
    workspace_t();
    ~workspace_t();
    workspace_t(const workspace_t &) = delete;
    workspace_t &operator=(const workspace_t &) = delete;

    /// The folder's full path, without a closing backslash.
    std::wstring path;
    std::wstring previous_folder;
};

/// Creates or replaces the file, and creates the folders above it. Fails the test when it cannot.
void write_file(const std::wstring &path, std::string_view bytes);

/// The whole file, which others may have open. Fails the test when it cannot be opened.
[[nodiscard]] std::string read_file(const std::wstring &path);

/// True for a file and for a folder.
[[nodiscard]] bool path_exists(const std::wstring &path);

/// The names of the files and folders in a folder, sorted; none when it does not exist.
[[nodiscard]] std::vector<std::wstring> list_folder(const std::wstring &folder);

/// Asks `condition` again and again until it holds. False when the deadline passes first.
[[nodiscard]] bool wait_until(const std::function<bool()> &condition, unsigned deadline_ms = 30'000);

/// The full path of a file or folder of tests/fixtures/. Either kind of slash will do.
[[nodiscard]] std::wstring fixture_path(std::wstring_view relative);

/// The full path of something in the build tree, such as L"dist/kfw.exe" or L"tests/<test input>".
[[nodiscard]] std::wstring built_path(std::wstring_view relative);
