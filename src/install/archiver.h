// 7-Zip's console archiver, run inside this process.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

/// The archiver's exit codes.
enum : uint32_t {
    ARCHIVER_OK = 0,
    ARCHIVER_WARNINGS = 1,
    ARCHIVER_FATAL = 2,
    ARCHIVER_BADCOMMAND = 7,
    ARCHIVER_NOMEMORY = 8,
    ARCHIVER_STOPPED = 255,
};

/// The host's answer before the archiver writes a path.
enum archiverclaim_t {
    ARCHIVER_CLAIM_REFUSED,  ///< Leave it out, and end with ARCHIVER_FATAL.
    ARCHIVER_CLAIM_NEW,      ///< Written anew: it takes the times and attributes that the archive gives it.
    ARCHIVER_CLAIM_EXISTING, ///< A folder that is there already, and keeps its own times and attributes.
};

/// What the archiver tells and asks while it extracts. It may do so from threads of its own, while the
/// thread that runs it waits.
struct archiverhooks_t {
    std::function<void(uint64_t bytes)> settotal = [](uint64_t) {};

    /// E_ABORT stops the archiver.
    std::function<HRESULT(uint64_t bytes)> setcompleted = [](uint64_t) { return S_OK; };

    /// Comes before each file or folder is written, with its path below the output folder. An entry that
    /// asks for a deletion is passed over without asking: extracting deletes nothing.
    std::function<archiverclaim_t(const wchar_t *path, bool folder)> claim = [](const wchar_t *, bool) {
        return ARCHIVER_CLAIM_NEW;
    };
};

/// Runs one command, given without a program name, and returns the exit code. One at a time.
[[nodiscard]] uint32_t archiver_run(std::span<const std::wstring> arguments,
                                    const archiverhooks_t &hooks = {});

/// The same for a command as it is typed. The archiver's rules are not those of Windows: a backslash never
/// escapes a quote, so a quoted folder may end in one.
[[nodiscard]] uint32_t archiver_runtext(std::wstring_view command);

/// Whether the archiver can select the folder of an archive: neither the root nor a path that begins with a
/// backslash.
[[nodiscard]] bool archiver_isselectable(const std::wstring &folder);

/// Extracts folders of a 7z archive, each with all that is below it; an empty one stands for the whole
/// archive, and so does any that cannot be selected. Every name is taken literally, no link is created and
/// nothing is asked on the console.
[[nodiscard]] uint32_t archiver_extract(const std::wstring &archive, std::span<const std::wstring> folders,
                                        const std::wstring &destination, const archiverhooks_t &hooks = {});
