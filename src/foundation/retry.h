// Steps on files that another program may hold for a moment: an antivirus scanner or an indexer that opens
// a file as soon as it changes, or a folder watcher that probes it.
#pragma once

#include <windows.h>

#include <functional>
#include <set>
#include <string>

/// How long a step is taken again, at most, before its failure stands.
constexpr DWORD RETRY_MS = 4000;

/// A sharing or lock violation, or a file that another program has mapped: what passes when the other
/// program lets go.
[[nodiscard]] bool retry_isheld(DWORD error);

/// What a step does with a file or folder that another program may hold.
enum heldas_t {
    /// Moves it. Windows renames a file that others have open as long as they share it for deletion, so
    /// only an open of it for DELETE with full sharing that is refused for a hold shows one; a folder is held
    /// also while anything in it is held as HELD_TAKEN says, since Windows moves no folder while something in
    /// it is open.
    HELD_MOVED,
    /// Takes its name: a move replaces it, or a new file is created there. Windows replaces nothing that is
    /// open, so it is held while another program has it open at all, as an open for DELETE that shares
    /// nothing finds.
    HELD_TAKEN,
};

/// Whether another program is seen to hold the entry now, for a step that does `as` with it. A file that is
/// about to be deleted, whose name is there while it refuses any open, is held too. A refusal of rights, or
/// the read-only attribute, is no hold; a missing entry is none either. Links are not followed.
[[nodiscard]] bool retry_seenheld(const std::wstring &path, heldas_t as);

/// For a step that moves `moved`, which may be empty, to `taken`, or creates `taken`: what retry_isheld
/// takes, and ERROR_ACCESS_DENIED while either is seen held. Windows gives that refusal where what is to be
/// replaced is open, where something inside the folder that is to be moved is, and where a name is that of a
/// file about to be deleted. Otherwise it is one of rights or of the read-only attribute, which no wait
/// mends.
[[nodiscard]] std::function<bool(DWORD)> retry_heldat(std::wstring moved, std::wstring taken);

/// What another program held for longer than a step waits, within one run: a step on it, or on a folder
/// above it, is taken once more without waiting, so that each such file costs the run one wait.
struct retryheld_t {
    std::set<std::wstring> keys; ///< Upper case, without the prefix that lifts MAX_PATH.
};

/// Whether the path, or anything below it, has outlasted its wait.
[[nodiscard]] bool retry_outlasted(const retryheld_t *held, const std::wstring &path);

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
/// than by a hold, the log says why: what it would replace is a folder or is read-only, or rights forbid it.
bool retry_move(const std::wstring &from, const std::wstring &to, DWORD flags, retryheld_t *held = nullptr);
