// Driverpack folders as the program loads them, and INF files as SetupAPI reads them.
#pragma once

#include "driverpacks/collection.h"
#include "support/savedoptions.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Where index files and reports go, below the current folder.
constexpr wchar_t INDEX_FOLDER[] = L"indexes";

/// While it lives, the packs of a folder are loaded or indexed, and progress is not printed.
struct loadedpacks_t : collection_t {
    /// Fails the benchmark when a pack could not be read whole.
    explicit loadedpacks_t(const std::wstring &folder);
    ~loadedpacks_t();

    savedoptions_t options;
};

[[nodiscard]] int packs_countids(const collection_t *collection);

/// Gets the INF's path below the folder, and one ID of a model line.
using idvisitor_t = std::function<void(const std::wstring &inf, std::wstring_view id)>;

struct setupapiwalk_t {
    int infs = 0;
    int ids = 0;
    std::vector<std::wstring> refused = {}; ///< The INFs that SetupAPI would not open.
};

/// Reads the description, install section and IDs of every model line in every INF under the folder.
setupapiwalk_t setupapi_walk(const std::wstring &folder, const idvisitor_t &visit = {});
