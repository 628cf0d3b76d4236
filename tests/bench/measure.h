// Taking and printing the figures of scripts/bench, whose head says how to add a benchmark.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr double MEGABYTE = 1024 * 1024;

/// Something to time. `prepare` runs before each turn and is not timed.
struct work_t {
    std::function<void()> run;
    std::function<void()> prepare = {};
};

/// The best time of each piece of work, in seconds. They take turns, so that a busy spell of the machine
/// falls on all alike: at least `rounds` times each, and more often when that took only a moment.
[[nodiscard]] std::vector<double> bench_time(const std::vector<work_t> &works, int rounds = 5);

/// Work whose memory is measured. Define it as a static constant, so that every process knows it.
struct memoryjob_t {
    using procedure_t = void (*)(const std::wstring &argument);

    memoryjob_t(const wchar_t *unique_name, procedure_t procedure);

    const wchar_t *name;
};

/// Working sets in bytes. They include Wine, and the emulator where there is one.
struct memory_t {
    double start; ///< Just before the job.
    double peak;
};

/// Runs the job in a fresh process, in the current folder, which should be a workspace_t.
[[nodiscard]] memory_t bench_memory(const memoryjob_t *job, const std::wstring &argument = {});

/// Runs work that prints as it goes, and drops what it prints.
void bench_quietly(const std::function<void()> &work);

// Each prints one line: what was measured, the figure, its target, and "met" or "MISSED".
void bench_atmost(std::string_view what, double figure, double target);
void bench_atleast(std::string_view what, double figure, double target);

/// Prints what lies behind the figure above it, such as the two times. The format is text_format's.
void bench_note(const char *format, ...);

/// The full path of something that a generator has made, such as L"indexing\\solid".
[[nodiscard]] std::wstring bench_input(std::wstring_view relative);

/// The folder given with --drivers; empty for none. bench_input(L"packed-drivers") holds it as an archive.
[[nodiscard]] std::wstring bench_drivers();
