// Steps on files that another program may hold for a moment: an antivirus scanner or an indexer that opens
// a file as soon as it changes, or a folder watcher that probes it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

/// How long a step is taken again, at most, before its failure stands.
constexpr DWORD RETRY_MS = 4000;

/// Whether a step that failed with this error may pass once another program lets go of the file: a sharing
/// or lock violation, a mapped file, or the refusal that Windows gives where a file that is to be replaced is
/// held open or about to be deleted.
[[nodiscard]] bool retry_passes(DWORD error);

/// Only a sharing or lock violation: for steps where a refusal has other causes that will not pass.
[[nodiscard]] bool retry_isheld(DWORD error);

/// Takes the step, which returns false and sets the last error when it fails, and takes it again while it
/// fails with an error that `passes`, with short waits that grow, for RETRY_MS at most. The log says once
/// that it waits for `path`. GetLastError then tells why the step failed.
bool retry_step(const std::wstring &path, const std::function<bool()> &step,
                const std::function<bool(DWORD)> &passes = retry_passes);
