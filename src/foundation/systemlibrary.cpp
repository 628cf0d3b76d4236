// The delay-load hooks of kfw.exe. cmake/systemlibraries.cmake has the linker take them in place of the
// CRT's empty ones, which would leave the search for each library to Windows.
#include "foundation/systemlibrary.h"

#include "foundation/system.h"
#include "foundation/text.h"

/// A delay-loaded call has no answer without its library, so the run ends, with the reason in the log.
static void systemlibrary_fail(const char *name, DWORD error)
{
    print_error(error, text_widen(name).c_str());
    ExitProcess(error);
}

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = systemlibrary_delayhook<systemlibrary_fail>;
PfnDliHook __pfnDliFailureHook2 = systemlibrary_delayhook<systemlibrary_fail>;
}
