#include "install/archiver.h"

#include "install/archiverhost.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

constexpr const wchar_t *extract_options[] = {
    L"x",     // Extract with full paths.
    L"-y",    // Overwrite without asking.
    L"-t7z",  // Whatever the file is called.
    L"-p",    // An empty password, so that an encrypted archive fails instead of prompting.
    L"-spd",  // No wildcards,
    L"-spod", // not even in the name of the destination.
    L"-snl-", // No symbolic links,
    L"-snh-", // no hard links
    L"-sns-", // and no alternate streams.
};

uint32_t archiver_run(std::span<const std::wstring> arguments, const archiverhooks_t &hooks)
{
    archiver_arguments = arguments;
    archiver_hooks = &hooks;
    const int result = archiver_main();
    archiver_hooks = nullptr;
    archiver_arguments = {};
    std::fflush(stdout);
    return result;
}

uint32_t archiver_runtext(std::wstring_view command)
{
    std::vector<std::wstring> arguments;
    bool quoted = false;
    bool in_word = false;
    for (const wchar_t c : command) {
        const bool separates = !quoted && (c == L' ' || c == L'\t');
        if (!separates && !in_word)
            arguments.emplace_back();
        in_word = !separates;
        if (c == L'"')
            quoted = !quoted;
        else if (in_word)
            arguments.back() += c;
    }
    return archiver_run(arguments);
}

bool archiver_isselectable(const std::wstring &folder)
{
    return !folder.empty() && folder.front() != L'\\';
}

uint32_t archiver_extract(const std::wstring &archive, std::span<const std::wstring> folders,
                          const std::wstring &destination, const archiverhooks_t &hooks)
{
    std::vector<std::wstring> arguments(std::begin(extract_options), std::end(extract_options));
    // After "--", no name is read as a switch or a list file.
    arguments.insert(arguments.end(), {L"-o" + destination, L"--", archive});
    if (std::ranges::all_of(folders, archiver_isselectable))
        arguments.insert(arguments.end(), folders.begin(), folders.end());
    return archiver_run(arguments, hooks);
}
