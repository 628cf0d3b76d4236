/*
 * Builds the installer tests' surroundings with real means: the archiver run twice, the
 * environment of the process, and the host's `ln`. An archive is first packed under harmless names
 * and then renamed inside, which is how it comes to hold paths that no disk would take.
 */
#include "staging.h"

#include "foundation/file.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "install/archiver.h"
#include "support/drive.h"
#include "support/workspace.h"

#include <doctest/doctest.h>

#include <vector>

void stage_archive(const std::wstring &path, const std::map<std::wstring, std::string> &files,
                   const std::vector<std::wstring> &switches)
{
    const std::wstring archive = path_absolute(path);
    // The archiver's `a` adds to an archive that exists, so old entries would stay in it.
    DeleteFileW(archive.c_str());
    const workspace_t scratch;
    std::vector<std::wstring> rename = {L"rn", L"-bso0", L"-spd", L"--", archive};
    for (const auto &[name, content] : files) {
        // The list starts with five arguments and grows by two for each file, so the plain names
        // are 5, 7, 9 and so on, without repeats.
        const std::wstring plain = std::to_wstring(rename.size());
        write_file(plain, content);
        rename.insert(rename.end(), {plain, name});
    }
    std::vector<std::wstring> add = {L"a", L"-bso0", L"-ms=off", L"-mx=1"};
    add.insert(add.end(), switches.begin(), switches.end());
    add.push_back(archive);
    REQUIRE(archiver_run(add) == ARCHIVER_OK);
    REQUIRE(archiver_run(rename) == ARCHIVER_OK);
}

static void variable_set(const wchar_t *name, const std::wstring &value)
{
    SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
}

// The old value is read before the body sets the new one. The name is kept as a pointer, so it has
// to outlive the object, as a literal does.
stagedvariable_t::stagedvariable_t(const wchar_t *variable, const std::wstring &value)
    : name(variable), previous(system_getenv(variable))
{
    variable_set(name, value);
}

stagedvariable_t::~stagedvariable_t()
{
    variable_set(name, previous);
}

bool stage_junction(const std::wstring &link, const std::wstring &target)
{
    // Wine cannot make a junction, but shows a link of the host's as one, and starts the host's programs.
    std::wstring command =
        text_format(L"ln -s \"%S\" \"%S\"", drive_hostpath(target).c_str(), drive_hostpath(link).c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                   &started);
    // Starting `ln` does not mean that it has finished, so the link itself is waited for.
    return wait_until([&] { return path_exists(link); });
}
