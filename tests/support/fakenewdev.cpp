#include "support/fakenewdev.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "support/workspace.h"

#include <doctest/doctest.h>
#include <shlwapi.h>

static std::wstring fakenewdev_path(int bits, int call, const wchar_t *kind)
{
    return text_format(L"newdev\\%d-%d.%s", bits, call, kind);
}

// Wine takes its own newdev.dll in place of the stand-in unless the overrides of a program say otherwise.
// Those of the programs here alone do: the copy of kfw.exe that fakenewdev_launch gives, and the helper,
// which only runs when the stand-in has answered that the call needs it. SrClient.dll is there for the
// tests that put the stand-in beside the program under that name.
constexpr wchar_t STANDIN_PROGRAM[] = L"kfw-standin.exe";
constexpr const wchar_t *STANDIN_USERS[] = {STANDIN_PROGRAM, L"install64.exe"};
constexpr const wchar_t *STANDIN_NAMES[] = {L"newdev", L"srclient"};

/// Writes the file unless it holds those bytes already, since a program may have that one loaded.
static void fakenewdev_place(const std::wstring &path, const std::wstring &library)
{
    const std::string bytes = read_file(built_path(library));
    if (!path_exists(path) || read_file(path) != bytes)
        write_file(path, bytes);
}

void fakenewdev_begin()
{
    mkdir_r(L"newdev");
    // One for every program of the prefix would give the stand-in to all.
    SHDeleteValueW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", L"newdev");
    for (const wchar_t *program : STANDIN_USERS)
        for (const wchar_t *library : STANDIN_NAMES)
            program_overridelibrary(program, library, L"native,builtin");
    // This program is a 32-bit one, which sees the 64-bit system folder as "sysnative".
    fakenewdev_place(system_path(L"newdev.dll"), L"tests/newdev32/newdev.dll");
    fakenewdev_place(system_expand(L"%SystemRoot%\\sysnative\\newdev.dll"), L"tests/newdev64/newdev.dll");
}

void fakenewdev_answer(int bits, int call, const newdevanswer_t &answer)
{
    write_file(fakenewdev_path(bits, call, L"answer"),
               text_format("%d %x %d", answer.installed, answer.error, answer.restart));
}

void fakenewdev_hold(int bits, int call, bool held)
{
    const std::wstring path = fakenewdev_path(bits, call, L"hold");
    if (held)
        write_file(path, "");
    else
        DeleteFileW(path.c_str());
}

std::string fakenewdev_call(int bits, int call)
{
    const std::wstring path = fakenewdev_path(bits, call, L"call");
    return path_exists(path) ? read_file(path) : "";
}

std::string fakenewdev_inf(int bits, int call)
{
    return read_file(fakenewdev_path(bits, call, L"inf"));
}

std::string fakenewdev_loaded(int bits)
{
    const std::wstring path = text_format(L"newdev\\%d-loaded", bits);
    return path_exists(path) ? read_file(path) : "";
}

launch_t fakenewdev_launch()
{
    fakenewdev_begin();
    mkdir_r(L"temp");
    const std::wstring program = path_join(L"program", STANDIN_PROGRAM);
    write_file(program, read_file(built_path(L"dist/kfw.exe")));
    return {.environment = {{L"TEMP", path_absolute(L"temp")}}, .executable = program};
}
