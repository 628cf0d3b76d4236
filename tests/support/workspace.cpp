#include "support/workspace.h"

#include <doctest/doctest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

// Tests look at files through the standard library, so that a fault in the program's own file code
// cannot hide itself.
namespace fs = std::filesystem;

constexpr DWORD poll_interval_ms = 10;

// Process ids come round again, and a test that crashed has left its folder behind.
static fs::path create_unused_folder()
{
    const std::wstring stem = L"kfw" + std::to_wstring(GetCurrentProcessId()) + L"_";
    static unsigned serial;
    for (;;) {
        const fs::path folder = fs::path(L"C:\\tests") / (stem + std::to_wstring(serial++));
        if (fs::create_directories(folder))
            return folder;
    }
}

static void remove_tree(const fs::path &path)
{
    std::error_code ignored;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        for (const fs::directory_entry &entry : fs::directory_iterator(path, ignored))
            remove_tree(entry.path());
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove(path, ignored);
}

static std::wstring windows_path(std::wstring folder, std::wstring_view relative)
{
    if (!relative.empty())
        folder.append(L"/").append(relative);
    std::ranges::replace(folder, L'/', L'\\');
    return folder;
}

workspace_t::workspace_t() : path(create_unused_folder()), previous_folder(fs::current_path())
{
    fs::current_path(path);
}

workspace_t::~workspace_t()
{
    SetCurrentDirectoryW(previous_folder.c_str());
    remove_tree(path);
}

void write_file(const std::wstring &path, std::string_view bytes)
{
    fs::create_directories(fs::absolute(path).parent_path());
    std::ofstream file(fs::path(path), std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        FAIL("cannot write ", fs::path(path).string());
}

std::string read_file(const std::wstring &path)
{
    std::ifstream file(fs::path(path), std::ios::binary);
    if (!file)
        FAIL("cannot read ", fs::path(path).string());
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::move(bytes).str();
}

bool path_exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> list_folder(const std::wstring &folder)
{
    std::vector<std::wstring> names;
    std::error_code missing;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, missing))
        names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

bool wait_until(const std::function<bool()> &condition, unsigned deadline_ms)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start >= deadline_ms)
            return false;
        Sleep(poll_interval_ms);
    }
    return true;
}

std::wstring fixture_path(std::wstring_view relative)
{
    return windows_path(FIXTURES_FOLDER, relative);
}

std::wstring built_path(std::wstring_view relative)
{
    return windows_path(BUILD_FOLDER, relative);
}
