#include "foundation/monitor.h"

#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/system.h"

#include <io.h>
#include <share.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

constexpr DWORD SETTLE_MS = 5;
constexpr size_t NAME_MAX_LENGTH = MAX_PATH - 1;

struct monitor_t {
    OVERLAPPED overlapped;
    HANDLE dir;
    alignas(FILE_NOTIFY_INFORMATION) uint8_t buffer[32768];
    int user;
    DWORD filter;
    bool stop;
    bool pending; ///< The system may still write to this record.
    std::wstring path;
    bool subtree;
    monitornotify_t notify;
};

enum readiness_t {
    FILE_UNOPENABLE,
    FILE_IN_USE,
    FILE_READY,
};

static void CALLBACK monitor_callback(DWORD error, DWORD bytes, OVERLAPPED *overlapped);

static void monitor_refresh(monitor_t *monitor)
{
    // A request with a completion routine leaves the event field to its owner.
    monitor->overlapped.hEvent = monitor;
    monitor->pending =
        ReadDirectoryChangesW(monitor->dir, monitor->buffer, sizeof monitor->buffer, monitor->subtree,
                              monitor->filter, nullptr, &monitor->overlapped, monitor_callback);
}

static bool file_opens(const std::wstring &path, int sharing, long *size)
{
    const file_t file(_wfsopen(path.c_str(), L"rb", sharing));
    if (file)
        *size = _filelength(_fileno(file.get()));
    return file != nullptr;
}

/// A file counts as ready once nobody else has it open.
static readiness_t file_probe(const std::wstring &path, long *size)
{
    if (file_opens(path, _SH_DENYRW, size))
        return FILE_READY;
    if (!file_opens(path, _SH_DENYNO, size))
        return FILE_UNOPENABLE;
    Sleep(SETTLE_MS);
    return file_opens(path, _SH_DENYRW, size) ? FILE_READY : FILE_IN_USE;
}

static bool change_fires(DWORD action, readiness_t readiness)
{
    switch (action) {
    // An ordinary new file fires through the modifications that follow.
    case FILE_ACTION_ADDED: return readiness == FILE_UNOPENABLE;
    case FILE_ACTION_REMOVED: return true;
    case FILE_ACTION_MODIFIED: return readiness == FILE_READY;
    default: return false;
    }
}

static void monitor_report(const monitor_t *monitor, const FILE_NOTIFY_INFORMATION *change)
{
    const std::wstring name(change->FileName,
                            std::min<size_t>(change->FileNameLength / sizeof(wchar_t), NAME_MAX_LENGTH));
    const std::wstring path = path_join(monitor->path, name);

    errno = 0;
    long size = -1;
    const readiness_t readiness = file_probe(path, &size);
    const bool fires = change_fires(change->Action, readiness);
    // The log may lie in the watched folder.
    log_con_buffered("%cMONITOR: a:%d,m:%d,e:%02d,%9d,'%ws'\n", fires ? '+' : '-', change->Action, readiness,
                     errno, size, path.c_str());
    if (fires)
        monitor->notify(name.c_str(), static_cast<int>(change->Action), monitor->user);
}

static void CALLBACK monitor_callback(DWORD error, DWORD bytes, OVERLAPPED *overlapped)
{
    auto *monitor = static_cast<monitor_t *>(overlapped->hEvent);
    monitor->pending = false;
    if (monitor->stop)
        return;

    for (size_t offset = 0; error == ERROR_SUCCESS && offset < bytes;) {
        const auto *change = reinterpret_cast<const FILE_NOTIFY_INFORMATION *>(monitor->buffer + offset);
        monitor_report(monitor, change);
        if (change->NextEntryOffset == 0)
            break;
        offset += change->NextEntryOffset;
    }
    monitor_refresh(monitor);
}

monitor_t *monitor_start(const std::wstring &path, DWORD filter, bool subtree, monitornotify_t notify)
{
    std::unique_ptr<monitor_t> monitor(new (std::nothrow) monitor_t{});
    if (!monitor)
        return nullptr;
    monitor->dir =
        CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (monitor->dir == INVALID_HANDLE_VALUE)
        return nullptr;

    monitor->path = path;
    monitor->filter = filter;
    monitor->subtree = subtree;
    monitor->notify = notify;
    monitor_refresh(monitor.get());
    if (monitor->pending)
        return monitor.release();
    monitor_stop(monitor.release());
    return nullptr;
}

void monitor_stop(monitor_t *monitor)
{
    if (!monitor)
        return;
    monitor->stop = true;
    CancelIo(monitor->dir);
    while (monitor->pending)
        SleepEx(SETTLE_MS, TRUE);
    closehandle_log(monitor->dir, L"monitor_stop", L"dir");
    delete monitor;
}
