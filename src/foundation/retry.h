// Steps on files that another program may hold for a moment: an antivirus scanner or an indexer that opens
// a file as soon as it changes, or a folder watcher that probes it.
#pragma once

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

/// How long a step is taken again, at most, before its failure stands.
constexpr DWORD RETRY_MS = 4000;

/// A sharing or lock violation, or a file that another program has mapped: what passes when the other
/// program lets go.
[[nodiscard]] bool retry_isheld(DWORD error);

/// Whether another program is seen to hold the file or folder now, or a file anywhere below the folder: an
/// open of it for DELETE with full sharing answers what retry_isheld takes, or no open at all is granted
/// while its name is there, as for a file that is about to be deleted. A refusal of rights, or the read-only
/// attribute, is no hold. Links are not followed.
[[nodiscard]] bool retry_seenheld(const std::wstring &path);

/// For a step that moves, replaces or creates `paths`: what retry_isheld takes, and ERROR_ACCESS_DENIED while
/// one of them is seen held. Windows gives that refusal where the target that is to be replaced is held open,
/// where a file inside the folder that is to be moved is, and where the name is that of a file about to be
/// deleted. Otherwise it is one of rights or of the read-only attribute, which no wait mends.
[[nodiscard]] std::function<bool(DWORD)> retry_heldat(std::vector<std::wstring> paths);

/// What another program held for longer than a step waits, within one run: a step on it, or on a folder
/// above it, is taken once more without waiting, so that each such file costs the run one wait.
struct retryheld_t {
    std::set<std::wstring> keys; ///< Upper case, without the prefix that lifts MAX_PATH.
};

/// Takes the step, which returns false and sets the last error when it fails, and takes it again while it
/// fails with an error that `passes`, with short waits that grow, for RETRY_MS at most. The log says once
/// that it waits for `path`. With `held`, `path` is noted there when its wait runs out, and a step on what
/// is noted there waits no more. GetLastError then tells why the step failed.
bool retry_step(const std::wstring &path, const std::function<bool()> &step,
                const std::function<bool(DWORD)> &passes = retry_isheld, retryheld_t *held = nullptr);

/// CreateFileW, taken again as retry_step does. Null when it fails, with the last error set.
[[nodiscard]] HANDLE retry_createfile(const std::wstring &path, DWORD access, DWORD sharing,
                                      DWORD disposition, DWORD flags,
                                      const std::function<bool(DWORD)> &passes = retry_isheld,
                                      retryheld_t *held = nullptr);

/// MoveFileExW, taken again as retry_step does with retry_heldat of both paths. The wait is for what the
/// move replaces, with MOVEFILE_REPLACE_EXISTING, or else for what it moves. Where it is refused otherwise
/// than by a hold, the log says whether by the read-only attribute of what it would replace or by rights.
bool retry_move(const std::wstring &from, const std::wstring &to, DWORD flags, retryheld_t *held = nullptr);
