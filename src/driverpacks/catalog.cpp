/*
 * Scans the raw bytes of a catalog for the attribute's name, without parsing the structure around
 * it, and keeps the longest value that follows one. The value goes to the pack's text heap and its
 * offset to `cat_list`, under folder plus file name, the key that driverpack_linkcatalogs looks up
 * later.
 */
#include "driverpacks/catalog.h"

#include <optional>
#include <string>

using namespace std::string_view_literals;

// The attribute's name in UTF-16, and how far after it the encoded value begins.
constexpr std::string_view OSATTR_NAME = "O\0S\0A\0t\0t\0r"sv;
// Counted from the first byte of the name: a match at 100 has its value read from 119.
constexpr size_t OSATTR_VALUE_OFFSET = 19;
constexpr size_t OSATTR_MAX = 4095;

/// A terminated UTF-16 string as 8-bit text. A real value is all ASCII.
static std::string catalog_readvalue(std::string_view content, size_t at)
{
    std::string value;
    // A start past the end gives an empty value, and an odd last byte is ignored.
    for (; at + sizeof(char16_t) <= content.size() && value.size() < OSATTR_MAX; at += sizeof(char16_t)) {
        const auto unit = bytes_load<char16_t>(&content[at]);
        if (unit == 0)
            break;
        value += unit <= UINT8_MAX ? static_cast<char>(unit) : '?';
    }
    return value;
}

static std::optional<std::string> catalog_longestosattr(std::string_view content)
{
    std::optional<std::string> longest;
    for (size_t at = content.find(OSATTR_NAME); at != std::string_view::npos;
         at = content.find(OSATTR_NAME, at + 1)) {
        if (at + OSATTR_NAME.size() == content.size())
            break;
        std::string value = catalog_readvalue(content, at + OSATTR_VALUE_OFFSET);
        // Of equally long values the first stays, and an empty one still counts as found.
        if (!longest || value.size() > longest->size())
            longest = std::move(value);
    }
    return longest;
}

void driverpack_parsecat(driverpack_t *pack, std::string_view folder, std::string_view name, bytes_t content)
{
    const std::optional<std::string> attributes = catalog_longestosattr(bytes_totext(content));
    if (!attributes)
        return;
    driverpack_initscratch(pack);
    const int32_t offset = heap_memcpyz_dup(&pack->text_heap, *attributes);
    if (offset != HEAP_REFUSED)
        hash_add(&pack->cat_list, std::string(folder).append(name), offset, HASH_MODE_KEEP);
}
