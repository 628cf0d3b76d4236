#include "support/logcapture.h"

#include "foundation/log.h"
#include "foundation/options.h"
#include "support/workspace.h"

#include <windows.h>

#include <cstdio>

static std::wstring capture_path(const logcapture_t *capture)
{
    return capture->folder + L"\\log.txt";
}

logcapture_t::logcapture_t() : folder(L"C:\\tests\\log" + std::to_wstring(GetCurrentProcessId()))
{
    const uint32_t options = flags.exchange(FLAG_NOSTAMP);
    log_start(&folder);
    flags = options;
    static_cast<void>(logcapture_take(this));
}

logcapture_t::~logcapture_t()
{
    log_stop();
    DeleteFileW(capture_path(this).c_str());
    RemoveDirectoryW(folder.c_str());
}

std::string logcapture_take(logcapture_t *capture)
{
    std::fflush(nullptr);
    std::string text = read_file(capture_path(capture)).substr(capture->taken);
    capture->taken += text.size();
    return text;
}
