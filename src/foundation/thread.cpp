#include "foundation/thread.h"

#include "foundation/system.h"

#include <process.h>

HANDLE thread_start(threadproc_t procedure, void *argument)
{
    const uintptr_t thread = _beginthreadex(nullptr, 0, procedure, argument, 0, nullptr);
    if (!thread)
        print_error(GetLastError(), L"_beginthreadex()");
    return reinterpret_cast<HANDLE>(thread);
}

void thread_join(HANDLE thread, const wchar_t *function, const wchar_t *variable)
{
    if (!thread)
        return;
    WaitForSingleObject(thread, INFINITE);
    closehandle_log(thread, function, variable);
}

void thread_joinanswering(HANDLE thread, const wchar_t *function, const wchar_t *variable)
{
    while (thread &&
           MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    thread_join(thread, function, variable);
}
