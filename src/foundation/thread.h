// Starting and joining threads.
#pragma once

#include <windows.h>

using threadproc_t = unsigned(__stdcall *)(void *argument);

/// The new thread's handle; null, with a log line, when it could not be started.
[[nodiscard]] HANDLE thread_start(threadproc_t procedure, void *argument);

/// Waits for the thread to end and closes its handle; the names are for closehandle_log.
/// Does nothing with a null handle.
void thread_join(HANDLE thread, const wchar_t *function, const wchar_t *variable);

/// The same, for a caller that has owned windows: it answers the messages that are sent to it meanwhile,
/// since the other thread may be waiting for one of them.
void thread_joinanswering(HANDLE thread, const wchar_t *function, const wchar_t *variable);
