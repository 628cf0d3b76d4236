#include "foundation/retry.h"

#include "foundation/file.h"
#include "foundation/log.h"

#include <algorithm>

constexpr DWORD RETRY_FIRST_MS = 10;
constexpr DWORD RETRY_LONGEST_MS = 500;

bool retry_isheld(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_USER_MAPPED_FILE;
}

bool retry_movepasses(DWORD error)
{
    return retry_isheld(error) || error == ERROR_ACCESS_DENIED;
}

bool retry_step(const std::wstring &path, const std::function<bool()> &step,
                const std::function<bool(DWORD)> &passes)
{
    const DWORD start = GetTickCount();
    for (DWORD wait = RETRY_FIRST_MS;; wait = std::min(wait * 2, RETRY_LONGEST_MS)) {
        if (step())
            return true;
        const DWORD error = GetLastError();
        const DWORD waited = GetTickCount() - start;
        if (!passes(error) || waited >= RETRY_MS) {
            SetLastError(error);
            return false;
        }
        if (wait == RETRY_FIRST_MS)
            log_con("Waiting for another program to let go of '%ws'\n", path_plain(path).c_str());
        Sleep(std::min(wait, RETRY_MS - waited));
    }
}

HANDLE retry_createfile(const std::wstring &path, DWORD access, DWORD sharing, DWORD disposition, DWORD flags,
                        const std::function<bool(DWORD)> &passes)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    const auto open = [&] {
        file = CreateFileW(path.c_str(), access, sharing, nullptr, disposition, flags, nullptr);
        return file != INVALID_HANDLE_VALUE;
    };
    return retry_step(path, open, passes) ? file : nullptr;
}
