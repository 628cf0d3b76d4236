#include "foundation/retry.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/log.h"
#include "foundation/text.h"

#include <algorithm>

constexpr DWORD RETRY_FIRST_MS = 10;
constexpr DWORD RETRY_LONGEST_MS = 500;

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool retry_isheld(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_USER_MAPPED_FILE;
}

/// The entry itself, not what a link leads to.
static HANDLE probe_open(const std::wstring &path, DWORD access, DWORD sharing)
{
    return CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

/// Whether its name is listed while not even its attributes may be read: Windows opens nothing that is about
/// to be deleted. Where a folder on the way may not be entered, the name is not listed either.
static bool probe_isdeleting(const std::wstring &path)
{
    HANDLE any = probe_open(path, FILE_READ_ATTRIBUTES, SHARE_ALL);
    const DWORD error = GetLastError();
    if (any != INVALID_HANDLE_VALUE) {
        CloseHandle(any);
        return false;
    }
    WIN32_FIND_DATAW found;
    HANDLE search =
        error == ERROR_ACCESS_DENIED ? FindFirstFileW(path.c_str(), &found) : INVALID_HANDLE_VALUE;
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

/// Whether anything in the folder, at any depth, is seen held as HELD_TAKEN says.
static bool folder_holdsheld(const std::wstring &folder)
{
    return std::ranges::any_of(folder_list(folder), [&](const folderentry_t &inside) {
        const std::wstring path = path_join(folder, inside.name);
        const bool descend =
            folderentry_isfolder(&inside) && !(inside.attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        return retry_seenheld(path, HELD_TAKEN) || (descend && folder_holdsheld(path));
    });
}

bool retry_seenheld(const std::wstring &path, heldas_t as)
{
    HANDLE entry = probe_open(path, DELETE, as == HELD_MOVED ? SHARE_ALL : 0);
    if (entry == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return retry_isheld(error) || (error == ERROR_ACCESS_DENIED && probe_isdeleting(path));
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool folder = GetFileInformationByHandle(entry, &information) &&
                        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    CloseHandle(entry);
    return as == HELD_MOVED && folder && folder_holdsheld(path);
}

std::function<bool(DWORD)> retry_heldat(std::wstring moved, std::wstring taken)
{
    return [moved = std::move(moved), taken = std::move(taken)](DWORD error) {
        return retry_isheld(error) ||
               (error == ERROR_ACCESS_DENIED &&
                ((!moved.empty() && retry_seenheld(moved, HELD_MOVED)) || retry_seenheld(taken, HELD_TAKEN)));
    };
}

static std::wstring held_key(const std::wstring &path)
{
    return text_upper(path_plain(path));
}

bool retry_outlasted(const retryheld_t *held, const std::wstring &path)
{
    const std::wstring key = held_key(path);
    if (held->keys.contains(key))
        return true;
    const std::wstring below = key + L'\\';
    const auto next = held->keys.lower_bound(below);
    return next != held->keys.end() && next->starts_with(below);
}

bool retry_step(const std::wstring &path, const std::function<bool()> &step,
                const std::function<bool(DWORD)> &passes, retryheld_t *held)
{
    const bool waited_before = held && retry_outlasted(held, path);
    const DWORD start = GetTickCount();
    for (DWORD wait = RETRY_FIRST_MS;; wait = std::min(wait * 2, RETRY_LONGEST_MS)) {
        if (step())
            return true;
        const DWORD error = GetLastError();
        const DWORD waited = GetTickCount() - start;
        const bool waits = !waited_before && passes(error);
        if (!waits || waited >= RETRY_MS) {
            if (waits && held)
                held->keys.insert(held_key(path));
            SetLastError(error);
            return false;
        }
        if (wait == RETRY_FIRST_MS)
            log_con("Waiting for another program to let go of '%ws'\n", path_plain(path).c_str());
        Sleep(std::min(wait, RETRY_MS - waited));
    }
}

HANDLE retry_createfile(const std::wstring &path, DWORD access, DWORD sharing, DWORD disposition, DWORD flags,
                        const std::function<bool(DWORD)> &passes, retryheld_t *held)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    const auto open = [&] {
        file = CreateFileW(path.c_str(), access, sharing, nullptr, disposition, flags, nullptr);
        return file != INVALID_HANDLE_VALUE;
    };
    return retry_step(path, open, passes, held) ? file : nullptr;
}

bool retry_move(const std::wstring &from, const std::wstring &to, DWORD flags, retryheld_t *held)
{
    const std::wstring &waited = flags & MOVEFILE_REPLACE_EXISTING ? to : from;
    const bool known = held && retry_outlasted(held, waited);
    const std::function<bool(DWORD)> heldat = retry_heldat(from, to);
    bool seen = false;
    const auto passes = [&](DWORD error) { return seen = heldat(error); };
    if (retry_step(
            waited, [&] { return MoveFileExW(from.c_str(), to.c_str(), flags); }, passes, held))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && !known && !seen) {
        const DWORD target =
            flags & MOVEFILE_REPLACE_EXISTING ? GetFileAttributesW(to.c_str()) : INVALID_FILE_ATTRIBUTES;
        if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY))
            log_err("ERROR in retry_move(): '%ws' is a folder, and is not replaced\n",
                    path_plain(to).c_str());
        else if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY))
            log_err("ERROR in retry_move(): '%ws' is read-only, and is not replaced\n",
                    path_plain(to).c_str());
        else
            log_err("ERROR in retry_move(): the rights on '%ws' or its folder forbid the move, which no wait "
                    "mends\n",
                    path_plain(from).c_str());
    }
    SetLastError(error);
    return false;
}
