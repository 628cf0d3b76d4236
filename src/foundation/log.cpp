#include "foundation/log.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/system.h"
#include "foundation/text.h"

#include <windows.h>

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <iterator>

static file_t logfile;

void timer_start(uint32_t *timer)
{
    *timer = GetTickCount();
}

void timer_stop(uint32_t *timer)
{
    *timer = GetTickCount() - *timer;
}

void log_setname()
{
    timestamp.clear();
    if (flags & FLAG_NOSTAMP)
        return;

    wchar_t computer[TEXT_MAX + 1] = L"";
    DWORD length = std::size(computer);
    GetComputerNameW(computer, &length);
    SYSTEMTIME now;
    GetLocalTime(&now);
    timestamp = text_format(L"%4d_%02d_%02d__%02d_%02d_%02d__%s_", now.wYear, now.wMonth, now.wDay, now.wHour,
                            now.wMinute, now.wSecond, computer);
}

static std::wstring log_path(const std::wstring &folder)
{
    return path_join(folder, timestamp + L"log.txt");
}

static void log_usetemp(std::wstring *folder)
{
    log_err("ERROR in log_start(): Write-protected,'%ws'\n", log_path(*folder).c_str());
    *folder = path_join(system_getenv(L"TEMP"), L"QVR_logs");
}

void log_start(std::wstring *folder)
{
    std::setlocale(LC_ALL, "");
    log_setname();

    if (!canwrite(log_path(*folder)))
        log_usetemp(folder);
    mkdir_r(*folder);
    if (flags & FLAG_NOLOGFILE)
        return;

    logfile = file_open(log_path(*folder), L"wb");
    if (!logfile) {
        log_usetemp(folder);
        mkdir_r(*folder);
        logfile = file_open(log_path(*folder), L"wb");
    }
    log("{start logging\n");
    log("%ws (%04d-%02d-%02d)\n\n", PRODUCT_REVISION, PRODUCT_DATE.year, PRODUCT_DATE.month,
        PRODUCT_DATE.day);
}

void log_times()
{
    if (!(verbose & LOG_VERBOSE_TIMES))
        return;
    log("Times\n");
    log("##devicescan: %7ld (%d errors)\n", time_devicescan, error_count.load());
    log("##indexes:    %7ld\n", time_indexes);
    log("##matcher:    %7ld\n", time_matcher);
    log("##startup:    %7ld (%ld)\n", time_startup,
        time_startup - time_devicescan - time_indexes - time_matcher);
    log("##sysinfo:    %7ld\n", time_sysinfo);
    log("##indexsave:  %7ld\n", time_indexsave);
    log("##indexprint: %7ld\n", time_indexprint);
    log("##total:      %7ld\n", time_total);
    log("##test:       %7ld\n", time_test);
}

void log_stop()
{
    log("}stop logging");
    logfile.reset();
}

enum : int {
    TO_FILE = 0x1,
    TO_CONSOLE = 0x2,
    FLUSHED = 0x4
};

// One fwrite for each line: the stream's own lock then keeps the lines of different threads whole.
static void stream_write(FILE *stream, std::string_view line, int how)
{
    std::fwrite(line.data(), 1, line.size(), stream);
    // A bad driver can take the whole machine down; the log should then say how far the run had come.
    if (how & FLUSHED)
        std::fflush(stream);
}

static void log_write(int how, const char *format, va_list args)
{
    char line[LOG_LINE_MAX];
    size_t length = text_vformat(line, format, args);
    // A cut line keeps its break, or the next one would run on from it; the terminator's room holds it.
    if (std::string_view(format).ends_with('\n') && !std::string_view(line, length).ends_with('\n'))
        line[length++] = '\n';
    if (how & TO_FILE)
        std::replace(line, line + length, '#', ' ');
    if ((how & TO_FILE) && logfile)
        stream_write(logfile.get(), {line, length}, how);
    if (how & TO_CONSOLE)
        stream_write(stdout, {line, length}, how);
}

void log(const char *format, ...)
{
    if (!logfile)
        return;
    va_list args;
    va_start(args, format);
    log_write(TO_FILE, format, args);
    va_end(args);
}

void log_err(const char *format, ...)
{
    if (!(verbose & LOG_VERBOSE_LOG_ERR))
        return;
    va_list args;
    va_start(args, format);
    log_write(TO_FILE | TO_CONSOLE | FLUSHED, format, args);
    va_end(args);
}

void log_con(const char *format, ...)
{
    if (!(verbose & LOG_VERBOSE_LOG_CON))
        return;
    va_list args;
    va_start(args, format);
    log_write(TO_FILE | TO_CONSOLE | FLUSHED, format, args);
    va_end(args);
}

void log_con_buffered(const char *format, ...)
{
    if (!(verbose & LOG_VERBOSE_LOG_CON))
        return;
    va_list args;
    va_start(args, format);
    log_write(TO_FILE | TO_CONSOLE, format, args);
    va_end(args);
}

void console_print(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    log_write(TO_CONSOLE | FLUSHED, format, args);
    va_end(args);
}
