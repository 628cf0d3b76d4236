#include "support/fakenewdev.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/text.h"
#include "support/workspace.h"

#include <doctest/doctest.h>
#include <shlwapi.h>

static std::wstring fakenewdev_path(int bits, int call, const wchar_t *kind)
{
    return text_format(L"newdev\\%d-%d.%s", bits, call, kind);
}

void fakenewdev_begin()
{
    mkdir_r(L"newdev");
    // Otherwise Wine prefers its own library to one that lies beside a program.
    constexpr wchar_t order[] = L"native,builtin";
    REQUIRE(SHSetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", L"newdev", REG_SZ, order,
                        sizeof order) == ERROR_SUCCESS);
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

void fakenewdev_servehelper(const std::wstring &folder)
{
    write_file(path_join(folder, L"newdev.dll"), read_file(built_path(L"tests/newdev64/newdev.dll")));
}

launch_t fakenewdev_launch()
{
    fakenewdev_begin();
    mkdir_r(L"temp");
    write_file(L"program\\kfw.exe", read_file(built_path(L"dist/kfw.exe")));
    write_file(L"program\\newdev.dll", read_file(built_path(L"tests/newdev32/newdev.dll")));
    return {.environment = {{L"TEMP", path_absolute(L"temp")}}, .executable = L"program\\kfw.exe"};
}
