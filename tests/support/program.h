// The real kfw.exe as a child process, started in the current folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct testinf_t;

constexpr unsigned PROGRAM_DEADLINE_MS = 120'000;

struct launch_t {
    std::map<std::wstring, std::wstring> environment = {}; ///< On top of the test's own.
    std::wstring executable = {};                          ///< Empty for the one in dist/.
    std::wstring firstword = {}; ///< Of the command line; empty for the executable's path.
    std::wstring typed = {};     ///< Ends the command line, as it stands.
};

/// A running program. If it has not ended by the time this does, it is killed.
struct program_t {
    /// Each argument arrives as it is given. Fails the test when the program does not start.
    explicit program_t(const std::vector<std::wstring> &arguments, const launch_t &launch = {});
    ~program_t();
    program_t(const program_t &) = delete;
    program_t &operator=(const program_t &) = delete;

    HANDLE process = nullptr;
    DWORD id = 0;
    std::wstring output_path;
};

[[nodiscard]] bool program_isrunning(const program_t *program);

/// The whole 32-bit exit code. Fails the test when the deadline passes first.
[[nodiscard]] uint32_t program_wait(const program_t *program, unsigned deadline_ms = PROGRAM_DEADLINE_MS);

/// Ends the program at once, and waits until it is gone.
void program_kill(const program_t *program);

/// Its standard output and error so far, with "\n" for each line end.
[[nodiscard]] std::string program_output(const program_t *program);

/// The log of the latest run in the folder, which holds either stamped names or "log.txt"; empty for none.
[[nodiscard]] std::string program_log(const std::wstring &folder = L"logs");

struct outcome_t {
    uint32_t exitcode;
    std::string output;
    std::string log; ///< From the folder "logs".
};

/// Runs the program to its end.
outcome_t program_run(const std::vector<std::wstring> &arguments, const launch_t &launch = {});

/// Has Wine load the library, such as L"newdev", for programs of that file name as `order` says:
/// L"native,builtin" takes a library of the name that is not Wine's own, L"" none at all. An override in
/// `launch_t::environment` would not reach the program.
void program_overridelibrary(const wchar_t *program, const wchar_t *library, const wchar_t *order);

/// Copies one of the archives built from tests/fixtures/packs/, such as L"network.7z", into the folder.
void copy_fixturepack(const std::wstring &name, const std::wstring &folder = L"drivers");

/// Writes the INF and its catalog into the INF's folder below "drivers", as a loose driver.
void write_loosedriver(const testinf_t &inf);

/// Two loose drivers for a scanner, EXAMPLE\SCAN_0001, neither signed for Windows 7: in "scan\new\" a newer
/// one whose only models section is [NTx86], which fits no Windows but scores nothing for its decoration, and
/// in "scan\old\" an older one that 64-bit Windows takes.
void write_scannerdrivers();
