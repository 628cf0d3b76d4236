#include "install/ondisk.h"

#include "foundation/text.h"

std::wstring path_verbatim(const std::wstring &full)
{
    if (full.starts_with(LR"(\\?\)") || full.starts_with(LR"(\\.\)"))
        return full;
    return full.starts_with(LR"(\\)") ? LR"(\\?\UNC)" + full.substr(1) : LR"(\\?\)" + full;
}

static bool error_ismissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool path_ismissing(const std::wstring &full)
{
    return GetFileAttributesW(path_verbatim(full).c_str()) == INVALID_FILE_ATTRIBUTES &&
           error_ismissing(GetLastError());
}

std::wstring_view path_leaf(std::wstring_view path)
{
    return path.substr(path.rfind(L'\\') + 1);
}

ondisk_t path_find(const std::wstring &full)
{
    ondisk_t entry = {.found = false, .unknown = true, .name = {}, .attributes = 0, .tag = 0};
    // A wildcard would find whatever matches it.
    if (full.find_first_of(L"*?", full.starts_with(LR"(\\?\)") ? 4 : 0) != std::wstring::npos)
        return entry;
    // Most paths that a run asks about do not exist yet, which this tells quicker.
    if (path_ismissing(full)) {
        entry.unknown = false;
        return entry;
    }
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(path_verbatim(full).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        entry.unknown = !error_ismissing(GetLastError()) && GetLastError() != ERROR_NO_MORE_FILES;
        return entry;
    }
    FindClose(search);
    entry = {.found = true,
             .unknown = false,
             .name = data.cFileName,
             .attributes = data.dwFileAttributes,
             .tag = 0};
    if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        entry.tag = data.dwReserved0;
    return entry;
}

bool ondisk_islink(const ondisk_t *entry)
{
    // Where Windows gives no tag, what it might be counts as a link.
    return (entry->attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (entry->tag == 0 || IsReparseTagNameSurrogate(entry->tag));
}

bool path_islink(const std::wstring &full)
{
    const DWORD attributes = GetFileAttributesW(path_verbatim(full).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    const ondisk_t entry = path_find(full);
    return entry.unknown || ondisk_islink(&entry);
}

bool path_crosseslink(const std::wstring &root, const std::wstring &relative)
{
    if (relative.empty())
        return false;
    for (size_t end = relative.find(L'\\');; end = relative.find(L'\\', end + 1)) {
        const std::wstring level = root + relative.substr(0, end);
        const DWORD attributes = GetFileAttributesW(path_verbatim(level).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return !error_ismissing(GetLastError());
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && path_islink(level))
            return true;
        if (end == std::wstring::npos)
            return false;
    }
}

entrystate_t path_state(const std::wstring &root, const std::wstring &relative)
{
    for (size_t start = 0;;) {
        const size_t end = relative.find(L'\\', start);
        const ondisk_t entry = path_find(root + relative.substr(0, end));
        if (entry.unknown)
            return ENTRY_UNKNOWN;
        const std::wstring_view name = std::wstring_view(relative).substr(start, end - start);
        if (!entry.found || !text_equal_nocase(entry.name, name))
            return ENTRY_ABSENT;
        if (end == std::wstring::npos)
            return ENTRY_EXACT;
        if (ondisk_islink(&entry))
            return ENTRY_ABSENT;
        start = end + 1;
    }
}
