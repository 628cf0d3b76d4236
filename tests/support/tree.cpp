#include "support/tree.h"

#include "foundation/folder.h"
#include "support/workspace.h"

tree_t tree_of(const std::wstring &folder)
{
    tree_t tree;
    for (const std::wstring &name : list_folder(folder)) {
        const std::wstring path = folder + L'\\' + name;
        if (!folder_exists(path)) {
            tree.emplace(name, read_file(path));
            continue;
        }
        const tree_t below = tree_of(path);
        if (below.empty())
            tree.emplace(name, EMPTY_FOLDER);
        for (const auto &[inner, content] : below)
            tree.emplace(name + L'\\' + inner, content);
    }
    return tree;
}

void lay_tree(const std::wstring &folder, const tree_t &tree)
{
    for (const auto &[path, content] : tree) {
        if (content == EMPTY_FOLDER)
            mkdir_r(folder + L'\\' + path);
        else
            write_file(folder + L'\\' + path, content);
    }
}
