// Steps on files that another program may hold for a moment: an antivirus scanner or an indexer that opens
// a file as soon as it changes, or a folder watcher that probes it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

/// How long a step is taken again, at most, before its failure stands.
constexpr DWORD RETRY_MS = 4000;

/// A sharing or lock violation, or a file that another program has mapped: what passes when the other
/// program lets go.
[[nodiscard]] bool retry_isheld(DWORD error);

/// For moving a file or folder, or creating a file: besides what retry_isheld takes, the refusal that Windows
/// gives where the file that is to be replaced is held open, a file inside the folder that is to be moved is,
/// or the name is that of a file that is about to be deleted. Elsewhere that refusal is one of rights, which
/// will not pass, and waiting for it would only make each such step slow.
[[nodiscard]] bool retry_movepasses(DWORD error);

/// Takes the step, which returns false and sets the last error when it fails, and takes it again while it
/// fails with an error that `passes`, with short waits that grow, for RETRY_MS at most. The log says once
/// that it waits for `path`. GetLastError then tells why the step failed.
bool retry_step(const std::wstring &path, const std::function<bool()> &step,
                const std::function<bool(DWORD)> &passes = retry_isheld);

/// CreateFileW, taken again as retry_step does. Null when it fails, with the last error set.
[[nodiscard]] HANDLE retry_createfile(const std::wstring &path, DWORD access, DWORD sharing,
                                      DWORD disposition, DWORD flags,
                                      const std::function<bool(DWORD)> &passes = retry_isheld);
