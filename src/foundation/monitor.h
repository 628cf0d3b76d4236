// Folder monitors. They have no thread: changes are reported on the thread that started the monitor,
// whenever it waits alertably, and only that thread may stop it.
#pragma once

#include <windows.h>

#include <string>

struct monitor_t;

/// Gets a file that is ready to be read or is gone: its name relative to the folder and its FILE_ACTION_*.
using monitornotify_t = void (*)(const wchar_t *name, int action, int user);

constexpr DWORD MONITOR_NAMES_AND_WRITES = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE;

/// Null when the folder cannot be watched.
[[nodiscard]] monitor_t *monitor_start(const std::wstring &path, DWORD filter, bool subtree,
                                       monitornotify_t notify);

/// Nothing is notified for this monitor from here on. Does nothing with null.
void monitor_stop(monitor_t *monitor);
