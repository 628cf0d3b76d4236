// The log file of a run, its channels and the run timers. The channels may be used from any thread.
// Formats are Microsoft's ("%ws"), every '#' prints as a blank, and a line is cut at LOG_LINE_MAX bytes,
// where it still ends with the line break that its format ends with.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

enum : uint32_t {
    LOG_VERBOSE_ARGS = 0x1,
    LOG_VERBOSE_SYSINFO = 0x2,
    LOG_VERBOSE_DEVICES = 0x4,
    LOG_VERBOSE_MATCHER = 0x8,
    LOG_VERBOSE_MANAGER = 0x10,
    LOG_VERBOSE_DRP = 0x20,
    LOG_VERBOSE_TIMES = 0x40,
    LOG_VERBOSE_LOG_ERR = 0x80,
    LOG_VERBOSE_LOG_CON = 0x100,
    LOG_VERBOSE_LAGCOUNTER = 0x200,
    LOG_VERBOSE_DEVSYNC = 0x400,

    LOG_VERBOSE_DEFAULT = 0x1FF,
};

constexpr size_t LOG_LINE_MAX = 16384;

/// LOG_VERBOSE_* bits; set before other threads start.
inline uint32_t verbose = LOG_VERBOSE_DEFAULT;

/// The date, time and computer name that log and snapshot names begin with.
inline std::wstring timestamp;

/// System errors reported through print_error.
inline std::atomic<int32_t> error_count;

// Each timer holds the tick count while its stage runs, and the stage's milliseconds afterwards.
inline uint32_t time_devicescan;
inline uint32_t time_indexes;
inline uint32_t time_matcher;
inline uint32_t time_sysinfo;
inline uint32_t time_indexsave;
inline uint32_t time_indexprint;
inline uint32_t time_startup;
inline uint32_t time_total;
inline uint32_t time_test; ///< Never stopped: the tick count of the last fast system information.

void timer_start(uint32_t *timer);
void timer_stop(uint32_t *timer);

/// Selects the user's locale and opens the log file in `folder`.
/// When that cannot be written, `folder` is changed to one under TEMP.
void log_start(std::wstring *folder);

/// Renews `timestamp`; the log file keeps its name.
void log_setname();

/// Writes the "Times" report. For the end of the run, when no stage is running.
void log_times();

void log_stop();

/// To the log file only.
void log(const char *format, ...);

/// Errors: to the log file and standard output, unless LOG_VERBOSE_LOG_ERR is clear.
void log_err(const char *format, ...);

/// Progress: to the log file and standard output, unless LOG_VERBOSE_LOG_CON is clear.
void log_con(const char *format, ...);

/// As log_con, but left in the stream buffers. For lines that a write to the log may itself have caused.
void log_con_buffered(const char *format, ...);

/// Remarks on other people's files, too many to keep. Point it at another channel to see them.
inline void log_nul(const char * /*format*/, ...) {}

/// To standard output only, whatever the verbosity, and with every '#' left as it is.
void console_print(const char *format, ...);
