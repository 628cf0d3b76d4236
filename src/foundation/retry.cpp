#include "foundation/retry.h"

#include "foundation/log.h"

#include <algorithm>

constexpr DWORD RETRY_FIRST_MS = 10;
constexpr DWORD RETRY_LONGEST_MS = 500;

bool retry_passes(DWORD error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_ACCESS_DENIED: return true;
    default: return false;
    }
}

bool retry_isheld(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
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
            log_con("Waiting for another program to let go of '%ws'\n", path.c_str());
        Sleep(std::min(wait, RETRY_MS - waited));
    }
}
