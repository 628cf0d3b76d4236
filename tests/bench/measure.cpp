/*
 * Times work, measures a job's memory, and prints figures beside their targets. For memory,
 * bench_memory starts this same executable again and hands it the job's name and argument in
 * environment variables. There the test case "memory job" finds the job in the map that the
 * constructors of memoryjob_t have filled, runs it, and prints two sizes behind memory_marker,
 * which the parent cuts out of the output. Parent and child thus have to agree on the marker, the
 * variables and the name of the test case.
 */
#include "bench/measure.h"

#include "foundation/file.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "support/program.h"

#include <doctest/doctest.h>
#include <io.h>
#include <psapi.h>

#include <algorithm>
#include <limits>
#include <map>
#include <sstream>

// Short work is repeated for this long, since the best of a few short turns is mostly luck.
constexpr double shortest_measurement_s = 2;
// Caps the repeating of very short work: turns of 1 ms end after 200 rounds, about 0.2 s, and not
// after the 2000 that would fill two seconds.
constexpr int most_rounds = 200;
constexpr unsigned job_deadline_ms = 600'000;
constexpr std::string_view memory_marker = "working set:";

static double seconds_now()
{
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

static double time_once(const work_t &work)
{
    if (work.prepare)
        work.prepare();
    const double start = seconds_now();
    work.run();
    return seconds_now() - start;
}

std::vector<double> bench_time(const std::vector<work_t> &works, int rounds)
{
    // Infinity loses to any real time, so the first turn needs no special case.
    std::vector<double> best(works.size(), std::numeric_limits<double>::infinity());
    const double earliest_end = seconds_now() + shortest_measurement_s;
    // The deadline is wall time and includes `prepare`. With rounds = 5, a single work of 0.1 s
    // gets about 20 turns and one of 3 s gets 5. Asking for more than 200 rounds still runs them
    // all.
    for (int round = 0; round < rounds || (round < most_rounds && seconds_now() < earliest_end); round++)
        for (size_t i = 0; i < works.size(); i++)
            best[i] = std::min(best[i], time_once(works[i]));
    return best;
}

static std::map<std::wstring, memoryjob_t::procedure_t> &memoryjobs()
{
    // Created on first use, because static memoryjob_t objects in other source files may be
    // constructed before the statics of this one.
    static std::map<std::wstring, memoryjob_t::procedure_t> jobs;
    return jobs;
}

memoryjob_t::memoryjob_t(const wchar_t *unique_name, procedure_t procedure) : name(unique_name)
{
    // Names have to be unique: a second job of the same name would replace the first.
    memoryjobs()[name] = procedure;
}

static PROCESS_MEMORY_COUNTERS memory_counters()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    REQUIRE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
    return counters;
}

// This is the fresh process of bench_memory.
TEST_CASE("memory job" * doctest::skip())
{
    const size_t start = memory_counters().WorkingSetSize;
    // An unknown name makes at() throw, which fails the test case, so the parent sees a status
    // other than 0.
    memoryjobs().at(system_getenv(L"KFW_BENCH_JOB"))(system_getenv(L"KFW_BENCH_ARGUMENT"));
    console_print("%s %u %u\n", memory_marker.data(), start, memory_counters().PeakWorkingSetSize);
}

// The peak working set counts from the start of a process and never falls, so a job run in this
// process would be hidden behind whatever ran earlier.
memory_t bench_memory(const memoryjob_t *job, const std::wstring &argument)
{
    const launch_t launch = {
        .environment = {{L"KFW_BENCH_JOB", job->name}, {L"KFW_BENCH_ARGUMENT", argument}},
        .executable = system_modulepath(),
    };
    // The test case is marked as skipped to keep it out of ordinary runs, hence --no-skip here.
    const program_t process({L"--no-skip", L"-tc=memory job"}, launch);
    const uint32_t status = program_wait(&process, job_deadline_ms);
    const std::string output = program_output(&process);
    // The job may print too, and the figures come after it, so the last marker is the one that
    // counts.
    const size_t marker = output.rfind(memory_marker);
    REQUIRE_MESSAGE((status == 0 && marker != std::string::npos), output);

    memory_t memory = {};
    std::istringstream(output.substr(marker + memory_marker.size())) >> memory.start >> memory.peak;
    return memory;
}

void bench_quietly(const std::function<void()> &work)
{
    const file_t nowhere = file_open(L"NUL", L"w");
    REQUIRE(nowhere);
    const int output = _dup(_fileno(stdout));
    // Text still buffered belongs to the real output and has to leave before the descriptor is
    // switched.
    std::fflush(stdout);
    _dup2(_fileno(nowhere.get()), _fileno(stdout));
    // Runs even when the work throws, as a failed REQUIRE does. The flush comes first, so that the
    // last buffered text still goes to NUL and not to the restored output.
    const scopeguard_t restore([&] {
        std::fflush(stdout);
        _dup2(output, _fileno(stdout));
        _close(output);
    });
    work();
}

// A figure equal to its target is met. One that is not a number compares false both ways and is
// printed as MISSED.
static void print_figure(std::string_view what, double figure, const char *bound, double target, bool met)
{
    console_print("%-72s %8.3f  %-8s %-5g %s\n", std::string(what).c_str(), figure, bound, target,
                  met ? "met" : "MISSED");
}

void bench_atmost(std::string_view what, double figure, double target)
{
    print_figure(what, figure, "at most", target, figure <= target);
}

void bench_atleast(std::string_view what, double figure, double target)
{
    print_figure(what, figure, "at least", target, figure >= target);
}

void bench_note(const char *format, ...)
{
    char note[TEXT_MAX];
    va_list args;
    va_start(args, format);
    text_vformat(note, format, args);
    va_end(args);
    console_print("    %s\n", note);
}

std::wstring bench_input(std::wstring_view relative)
{
    const std::wstring folder = system_getenv(L"KFW_BENCH_INPUTS");
    REQUIRE_MESSAGE(!folder.empty(), "start the benchmarks with scripts/bench");
    return path_join(folder, relative);
}

std::wstring bench_drivers()
{
    return system_getenv(L"KFW_BENCH_DRIVERS");
}
