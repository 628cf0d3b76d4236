// What the tests of the installer set up: archives, links and variables of the environment.
#pragma once

#include <map>
#include <string>
#include <vector>

/// Packs files, given by their paths in the archive and their contents. The paths may be ones that no file
/// could have. Each file is compressed by itself, so the archiver reports progress after each. `switches` go
/// to the archiver's command that adds them.
void stage_archive(const std::wstring &path, const std::map<std::wstring, std::string> &files,
                   const std::vector<std::wstring> &switches = {});

/// Makes `link` a junction to the folder `target`. False where Windows cannot.
[[nodiscard]] bool stage_junction(const std::wstring &link, const std::wstring &target);

/// Sets a variable of the environment, or removes it when the value is empty, until the scope ends.
struct stagedvariable_t {
    stagedvariable_t(const wchar_t *variable, const std::wstring &value);
    ~stagedvariable_t();
    stagedvariable_t(const stagedvariable_t &) = delete;
    stagedvariable_t &operator=(const stagedvariable_t &) = delete;

    const wchar_t *name;
    std::wstring previous;
};
