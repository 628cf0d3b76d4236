// The OS decorations of INF sections, such as "ntamd64.6.1".
#pragma once

#include <array>
#include <string_view>

enum decorarch_t : int {
    DECOR_ANY,
    DECOR_X86,
    DECOR_AMD64,
    DECOR_IA64
};

struct decor_t {
    std::string_view name;
    int score;
    decorarch_t architecture;
    int minversion; ///< major * 10 + minor; 0 for none.
};

constexpr int DECOR_COUNT = 44;
constexpr int DECOR_NONE = -1;

/// The order is that of the decorated install sections in index files.
extern const std::array<decor_t, DECOR_COUNT> decor_table;

/// The index in `decor_table` of the decoration that a models section's name carries, or DECOR_NONE.
[[nodiscard]] int decor_lookup(std::string_view section);
