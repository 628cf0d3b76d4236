#include "support/program.h"

#include "foundation/cmdline.h"
#include "foundation/guard.h"
#include "foundation/text.h"
#include "support/infs.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <shlwapi.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

static std::wstring environment_block(const std::map<std::wstring, std::wstring> &extra)
{
    std::wstring block;
    for (const auto &[name, value] : extra)
        block += name + L'=' + value + L'\0';

    wchar_t *inherited = GetEnvironmentStringsW();
    const scopeguard_t release([&] { FreeEnvironmentStringsW(inherited); });
    for (std::wstring_view entry = inherited; !entry.empty(); entry = entry.data() + entry.size() + 1) {
        const auto replaces = [&](const auto &pair) {
            return text_startswith_nocase(entry, pair.first + L'=');
        };
        if (std::ranges::none_of(extra, replaces))
            block.append(entry).push_back(L'\0');
    }
    return block;
}

// Outside the workspace, so that a test sees there only what the program has made.
static std::wstring unused_outputpath()
{
    static unsigned serial;
    fs::create_directories(L"C:\\tests");
    return text_format(L"C:\\tests\\output%lu_%u.txt", GetCurrentProcessId(), serial++);
}

program_t::program_t(const std::vector<std::wstring> &arguments, const launch_t &launch)
    : output_path(unused_outputpath())
{
    const std::wstring executable =
        launch.executable.empty() ? built_path(L"dist/kfw.exe") : fs::absolute(launch.executable).wstring();
    std::wstring commandline = L'"' + (launch.firstword.empty() ? executable : launch.firstword) + L'"';
    for (const std::wstring &argument : arguments)
        commandline += L' ' + cmdline_quote(argument);
    if (!launch.typed.empty())
        commandline += L' ' + launch.typed;

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE output = CreateFileW(output_path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(output != INVALID_HANDLE_VALUE);
    const scopeguard_t close([&] { CloseHandle(output); });

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION started = {};
    std::wstring environment = environment_block(launch.environment);
    if (!CreateProcessW(executable.c_str(), commandline.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &started))
        FAIL("cannot start ", text_narrow(executable), ": error ", GetLastError());
    CloseHandle(started.hThread);
    process = started.hProcess;
    id = started.dwProcessId;
}

program_t::~program_t()
{
    program_kill(this);
    CloseHandle(process);
    DeleteFileW(output_path.c_str());
}

bool program_isrunning(const program_t *program)
{
    return WaitForSingleObject(program->process, 0) == WAIT_TIMEOUT;
}

uint32_t program_wait(const program_t *program, unsigned deadline_ms)
{
    if (WaitForSingleObject(program->process, deadline_ms) != WAIT_OBJECT_0)
        FAIL("the program has not ended; so far it has printed:\n", program_output(program));
    DWORD code = 0;
    GetExitCodeProcess(program->process, &code);
    return code;
}

void program_kill(const program_t *program)
{
    if (!program_isrunning(program))
        return;
    TerminateProcess(program->process, ERROR_PROCESS_ABORTED);
    WaitForSingleObject(program->process, PROGRAM_DEADLINE_MS);
}

std::string program_output(const program_t *program)
{
    std::string output = read_file(program->output_path);
    std::erase(output, '\r');
    return output;
}

std::string program_log(const std::wstring &folder)
{
    // A name begins with the time at which its run started.
    std::wstring latest;
    for (const std::wstring &name : list_folder(folder))
        if (name.ends_with(L"log.txt"))
            latest = folder + L'\\' + name;
    return fs::is_regular_file(latest) ? read_file(latest) : std::string();
}

outcome_t program_run(const std::vector<std::wstring> &arguments, const launch_t &launch)
{
    const program_t program(arguments, launch);
    return {program_wait(&program), program_output(&program), program_log()};
}

void program_overridelibrary(const wchar_t *program, const wchar_t *library, const wchar_t *order)
{
    const std::wstring key = text_format(L"Software\\Wine\\AppDefaults\\%s\\DllOverrides", program);
    const DWORD size = static_cast<DWORD>((std::wcslen(order) + 1) * sizeof(wchar_t));
    REQUIRE(SHSetValueW(HKEY_CURRENT_USER, key.c_str(), library, REG_SZ, order, size) == ERROR_SUCCESS);
}

void copy_fixturepack(const std::wstring &name, const std::wstring &folder)
{
    write_file(folder + L'\\' + name, read_file(built_path(L"tests/packs/" + name)));
}

void write_loosedriver(const testinf_t &inf)
{
    const std::wstring folder = L"drivers\\" + text_widen(inf.folder);
    write_file(folder + text_widen(inf.name), testinf_text(inf));
    write_file(folder + text_widen(testinf_catalogname(inf)), catalog_bytes(inf.osattr));
}

void write_scannerdrivers()
{
    const testinf_t inf = {.ids = {"EXAMPLE\\SCAN_0001"}, .osattr = "2:5.1"};
    testinf_t unfitting = inf;
    unfitting.folder = "scan\\new\\";
    unfitting.date = "06/15/2014";
    unfitting.decorations = {""};
    unfitting.models = "NTx86";
    write_loosedriver(unfitting);
    testinf_t fitting = inf;
    fitting.folder = "scan\\old\\";
    fitting.date = "06/15/2010";
    fitting.decorations = {"NTamd64"};
    write_loosedriver(fitting);
}
