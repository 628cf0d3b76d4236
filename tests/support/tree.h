// A folder's content as one value, to lay out and to compare.
#pragma once

#include <map>
#include <string>

/// Paths below the folder, with a file's content, or EMPTY_FOLDER for a folder that holds nothing.
using tree_t = std::map<std::wstring, std::string>;

inline const std::string EMPTY_FOLDER = "/";

/// Empty when the folder does not exist.
[[nodiscard]] tree_t tree_of(const std::wstring &folder);

/// Writes the files and makes the folders, with the folders above them.
void lay_tree(const std::wstring &folder, const tree_t &tree);
