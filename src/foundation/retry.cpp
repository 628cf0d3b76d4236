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
static HANDLE probe_open(const std::wstring &path, DWORD access)
{
    return CreateFileW(path.c_str(), access, SHARE_ALL, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

/// Whether its name is listed while not even its attributes may be read: Windows opens nothing that is about
/// to be deleted. Where a folder on the way may not be entered, the name is not listed either.
static bool probe_isdeleting(const std::wstring &path)
{
    if (HANDLE any = probe_open(path, FILE_READ_ATTRIBUTES); any != INVALID_HANDLE_VALUE) {
        CloseHandle(any);
        return false;
    }
    if (GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

bool retry_seenheld(const std::wstring &path)
{
    HANDLE entry = probe_open(path, DELETE);
    if (entry == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return retry_isheld(error) || (error == ERROR_ACCESS_DENIED && probe_isdeleting(path));
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool folder = GetFileInformationByHandle(entry, &information) &&
                        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    CloseHandle(entry);
    // Windows moves no folder while a file in it is open.
    return folder && std::ranges::any_of(folder_list(path), [&](const folderentry_t &inside) {
               return retry_seenheld(path_join(path, inside.name));
           });
}

std::function<bool(DWORD)> retry_heldat(std::vector<std::wstring> paths)
{
    return [paths = std::move(paths)](DWORD error) {
        return retry_isheld(error) ||
               (error == ERROR_ACCESS_DENIED && std::ranges::any_of(paths, retry_seenheld));
    };
}

static std::wstring held_key(const std::wstring &path)
{
    return text_upper(path_plain(path));
}

/// Whether the path, or anything below it, has outlasted its wait.
static bool held_covers(const retryheld_t *held, const std::wstring &key)
{
    if (held->keys.contains(key))
        return true;
    const std::wstring below = key + L'\\';
    const auto next = held->keys.lower_bound(below);
    return next != held->keys.end() && next->starts_with(below);
}

bool retry_step(const std::wstring &path, const std::function<bool()> &step,
                const std::function<bool(DWORD)> &passes, retryheld_t *held)
{
    const std::wstring key = held ? held_key(path) : std::wstring();
    const bool waited_before = held && held_covers(held, key);
    const DWORD start = GetTickCount();
    for (DWORD wait = RETRY_FIRST_MS;; wait = std::min(wait * 2, RETRY_LONGEST_MS)) {
        if (step())
            return true;
        const DWORD error = GetLastError();
        const DWORD waited = GetTickCount() - start;
        const bool waits = !waited_before && passes(error);
        if (!waits || waited >= RETRY_MS) {
            if (waits && held)
                held->keys.insert(key);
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
    const bool replacing = flags & MOVEFILE_REPLACE_EXISTING;
    const auto move = [&] { return MoveFileExW(from.c_str(), to.c_str(), flags); };
    if (retry_step(replacing ? to : from, move, retry_heldat({from, to}), held))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && !retry_seenheld(from) && !retry_seenheld(to)) {
        const DWORD target = replacing ? GetFileAttributesW(to.c_str()) : INVALID_FILE_ATTRIBUTES;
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
