/*
 * Finds the root of a path so that canwrite can ask about its volume, and moves whole files
 * between disk and memory. Reading and replacing both open through file_openheld, which leaves the
 * waiting to retry_step. A replacement runs in a fixed order: file_fill writes, flushes and closes
 * the temporary file, then retry_move puts it over the old one, and a failure in either leads to
 * its deletion.
 */
#include "foundation/file.h"

#include "foundation/retry.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

constexpr wchar_t UNKNOWN_ERROR[] = L"Unknown error";

constexpr const wchar_t *errno_texts[] = {
    UNKNOWN_ERROR,
    L"Operation not permitted",
    L"No such file or directory",
    L"No such process",
    L"Interrupted function",
    L"I/O error",
    L"No such device or address",
    L"Argument list too long",
    L"Exec format error",
    L"Bad file number",
    L"No spawned processes",
    L"No more processes or not enough memory or maximum nesting level reached",
    L"Not enough memory",
    L"Permission denied",
    L"Bad address",
    UNKNOWN_ERROR,
    L"Device or resource busy",
    L"File exists",
    L"Cross-device link",
    L"No such device",
    L"Not a directory",
    L"Is a directory",
    L"Invalid argument",
    L"Too many files open in system",
    L"Too many open files",
    L"Inappropriate I/O control operation",
    UNKNOWN_ERROR,
    L"File too large",
    L"No space left on device",
    L"Invalid seek",
    L"Read-only file system",
    L"Too many links",
    L"Broken pipe",
    L"Math argument",
    L"Result too large",
    UNKNOWN_ERROR,
    L"Resource deadlock would occur",
    UNKNOWN_ERROR,
    L"Filename too long",
    L"No locks available",
    L"Function not supported",
    L"Directory not empty",
    L"Illegal byte sequence",
};
// The errno is the index, so numbers without a text keep their place with UNKNOWN_ERROR; a lost
// line would shift the texts after it.
static_assert(std::size(errno_texts) == EILSEQ + 1);

const wchar_t *errno_str()
{
    const auto error = static_cast<size_t>(errno);
    return error < std::size(errno_texts) ? errno_texts[error] : UNKNOWN_ERROR;
}

std::wstring path_join(std::wstring_view folder, std::wstring_view name)
{
    // A drive's root, such as "U:\\", is given with its backslash.
    const bool closed = folder.ends_with(L'\\') || folder.ends_with(L'/');
    // An empty folder does not count as closed, so the name "x" becomes "\x", at the current
    // drive's root.
    return std::wstring(folder).append(closed ? 0 : 1, L'\\').append(name);
}

std::wstring path_parent(std::wstring_view path)
{
    const size_t separator = path.find_last_of(L"\\/");
    return std::wstring(path.substr(0, separator == std::wstring_view::npos ? 0 : separator));
}

std::wstring path_absolute(const std::wstring &path)
{
    // The first call gives the size with the terminator, the second the length without it. So a
    // length that reaches full.size() means that the path outgrew the buffer in between, and 0
    // means failure.
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), full.size(), full.data(), nullptr);
    return length > 0 && length < full.size() ? full.substr(0, length) : path;
}

std::wstring path_plain(const std::wstring &path)
{
    // Tested first, because the shorter prefix matches here too: "\\?\UNC\server\share" becomes
    // "\\server\share".
    if (path.starts_with(LR"(\\?\UNC\)"))
        return L"\\\\" + path.substr(8);
    return path.starts_with(LR"(\\?\)") ? path.substr(4) : path;
}

/// Where the share ends whose server's name begins at `server`.
static size_t path_shareend(std::wstring_view path, size_t server)
{
    const size_t server_end = path.find_first_of(L"\\/", server);
    // For "\\server\share\x" and 2, server_end is 8 and the result 14. Without a further separator
    // the search gives npos, which min cuts to the path's size.
    return server_end == std::wstring_view::npos
               ? path.size()
               : std::min(path.find_first_of(L"\\/", server_end + 1), path.size());
}

size_t path_rootlength(std::wstring_view path)
{
    if (path.starts_with(LR"(\\?\UNC\)"))
        return path_shareend(path, 8);
    const size_t start = path.starts_with(LR"(\\?\)") ? 4 : 0;
    // Gives 2 for "C:\x" and 6 for "\\?\C:\x".
    if (path.size() >= start + 2 && path[start + 1] == L':')
        return start + 2;
    // Such as "\\?\Volume{...}".
    if (start > 0)
        return std::min(path.find_first_of(L"\\/", start), path.size());
    // Exactly two leading slashes with something behind them make a share; one or three give no
    // root.
    if (path.size() < 2 || path.find_first_not_of(L"\\/") != 2)
        return 0;
    // "\\.\C:" too, as the share "C:" of the server ".".
    return path_shareend(path, 2);
}

bool canwrite(std::wstring_view path)
{
    const size_t length = path_rootlength(path);
    // Windows wants the root with its closing backslash, and null for the current drive's.
    const std::wstring root = length > 0 ? std::wstring(path.substr(0, length)) + L'\\' : std::wstring();
    DWORD features = 0;
    // A volume that gives no answer counts as writable, so true does not promise that a write
    // succeeds.
    if (!GetVolumeInformationW(root.empty() ? nullptr : root.c_str(), nullptr, 0, nullptr, nullptr, &features,
                               nullptr, 0))
        return true;
    return !(features & FILE_READ_ONLY_VOLUME);
}

bool file_exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

file_t file_open(const std::wstring &path, const wchar_t *mode)
{
    return file_t(_wfopen(path.c_str(), mode));
}

static bool fail_with(int error)
{
    errno = error;
    return false;
}

/// Opens the file, waiting a little for another program to let go of it.
static file_t file_openheld(const std::wstring &path, const wchar_t *mode)
{
    file_t file;
    // The C runtime leaves the last error of the system's open as it was.
    retry_step(path, [&] {
        file = file_open(path, mode);
        return file != nullptr;
    });
    return file;
}

bool file_read(const std::wstring &path, buffer_t *content)
{
    const file_t file = file_openheld(path, L"rb");
    if (!file)
        return false;
    const int64_t size = _filelengthi64(_fileno(file.get()));
    if (size < 0)
        return fail_with(EIO);
    // An empty file succeeds: zero bytes are allocated, and fread returns the zero expected.
    if (!buffer_alloc(content, size))
        return fail_with(ENOMEM);
    return std::fread(content->data.get(), 1, content->size, file.get()) == content->size || fail_with(EIO);
}

// Takes the file over, so that it is closed on each way out; while open it could not be moved or
// deleted. release() hands it to fclose, whose result counts because closing can still fail.
static bool file_fill(file_t file, std::initializer_list<bytes_t> pieces)
{
    for (const bytes_t piece : pieces) {
        if (!piece.empty() && std::fwrite(piece.data(), 1, piece.size(), file.get()) != piece.size())
            return false;
    }
    // The content has to be on the medium before the name is, or a pulled stick keeps a hollow file.
    return std::fflush(file.get()) == 0 && _commit(_fileno(file.get())) == 0 &&
           std::fclose(file.release()) == 0;
}

bool file_replace(const std::wstring &path, std::initializer_list<bytes_t> pieces, retryheld_t *held)
{
    // Always the same name, so that what a killed run left behind is used up by the next one.
    const std::wstring temporary = path + UNFINISHED_ENDING;
    file_t file = file_openheld(temporary, L"wb");
    if (!file)
        return false;

    const bool written = file_fill(std::move(file), pieces);
    // errno is kept before the deletion can change it. A failed move is reported as EACCES,
    // whatever its cause.
    const int error = written ? EACCES : errno;
    if (written && retry_move(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, held))
        return true;
    retry_step(temporary, [&] { return DeleteFileW(temporary.c_str()); });
    return fail_with(error);
}
