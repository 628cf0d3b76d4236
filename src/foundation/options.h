// The options and the run state of the process. app/settings.h fills them before any other thread starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

enum : uint32_t {
    FLAG_REINDEX = 0x1, ///< Lasts for one load.
    FLAG_LZMA = 0x2,
    FLAG_INDEX_HR = 0x4, ///< Lasts for one load.
    FLAG_NOGUI = 0x10,
    FLAG_NOSLOWSYSINFO = 0x20,
    FLAG_DISABLEINSTALL = 0x40,
    FLAG_AUTOINSTALL = 0x80,
    FLAG_FAILSAFE = 0x100,
    FLAG_AUTOCLOSE = 0x200,
    FLAG_NORESTOREPNT = 0x400,
    FLAG_NOLOGFILE = 0x800,
    FLAG_NOSNAPSHOT = 0x1000,
    FLAG_NOSTAMP = 0x2000,
    FLAG_NOFEATURESCORE = 0x4000,
    FLAG_PRESERVECFG = 0x8000,
    FLAG_EXTRACTDIR = 0x10000,
    FLAG_KEEPUNPACKEDINDEX = 0x20000,
    FLAG_KEEPTEMPFILES = 0x40000,
    FLAG_SHOWDRPNAMES = 0x80000,
    FLAG_PATHMODE = 0x100000,
    FLAG_SHOWCONSOLE = 0x200000,
};

/// Bit n belongs to the filter checkbox with command n.
enum : uint32_t {
    FILTER_SHOW_MISSING = 0x2,
    FILTER_SHOW_NEWER = 0x4,
    FILTER_SHOW_CURRENT = 0x8,
    FILTER_SHOW_OLD = 0x10,
    FILTER_SHOW_BETTER = 0x20,
    FILTER_SHOW_WORSE_RANK = 0x40,
    FILTER_SHOW_NF_MISSING = 0x80,
    FILTER_SHOW_NF_UNKNOWN = 0x100,
    FILTER_SHOW_NF_STANDARD = 0x200,
    FILTER_SHOW_ONE = 0x400,
    FILTER_SHOW_DUP = 0x800,
    FILTER_SHOW_INVALID = 0x1000,

    FILTER_DEFAULT = FILTER_SHOW_MISSING | FILTER_SHOW_NEWER | FILTER_SHOW_BETTER | FILTER_SHOW_NF_MISSING |
                     FILTER_SHOW_ONE,
};

enum runmode_t : int32_t {
    RUNMODE_LIVE = 0,     ///< The devices are this computer's.
    RUNMODE_SNAPSHOT = 2, ///< They come from `state_file`.
    RUNMODE_EXIT = 3,     ///< A special mode has run, and the process ends.
};

enum installstate_t : int32_t {
    INSTALL_IDLE,
    INSTALL_RUNNING,
    INSTALL_STOPPING,
    INSTALL_FINISHED, ///< Ended normally; the next hand-over takes it from there.
};

enum : uint32_t {
    INSTALLMODE_INSTALL = 0x1,
    INSTALLMODE_EXTRACT = 0x2,
    RESCAN_KEEPSTATE = 0x4, ///< The next list takes over the state of the rows shown.
};

/// The requests of "-?", "-save-installed-id" and "-HWIDInstalled:".
struct installedid_t {
    bool help = false;
    bool save = false;
    bool check = false;
    std::wstring file;
    std::wstring hwid;
};

// Words that any thread may read or change. Change bits with |=, &= and ^=, which lose no update.
inline std::atomic<uint32_t> flags = FLAG_LZMA;
inline std::atomic<uint32_t> filters = FILTER_DEFAULT;
inline std::atomic<int32_t> virtual_arch;       ///< 32 or 64; 0 for the real one.
inline std::atomic<int32_t> virtual_os_version; ///< major * 10 + minor; 0 for the real one.
inline std::atomic<runmode_t> runmode = RUNMODE_LIVE;
inline std::atomic<uint32_t> exitcode;

inline std::atomic<installstate_t> install_state = INSTALL_IDLE;
inline std::atomic<uint32_t> install_mode;
inline std::atomic<int32_t> install_item; ///< The row being processed, 0 for none; changed under `sync`.
inline std::atomic<bool> reboot_needed;   ///< A driver has asked for a restart; never cleared.
inline std::atomic<bool> reboot_wanted;   ///< The checkbox "Reboot PC after installation".
/// The unattended cycle goes on from an installation that the user started with that box ticked, and so
/// installs what the user ticked, not what Select all would.
inline std::atomic<bool> autoinstall_byhand;

// Fixed once start-up is over.
inline std::wstring drp_dir = L"drivers";
inline std::wstring index_dir = L"indexes\\QVR";
inline std::wstring output_dir = L"indexes\\QVR\\txt";
inline std::wstring data_dir = L"tools\\QVR";
inline std::wstring log_dir = L"logs";
inline std::wstring log_dir_expanded;
inline std::wstring extractdir; ///< The user's extraction folder; counts only with FLAG_EXTRACTDIR.
inline std::wstring finish_cmd;
inline std::wstring finishrb_cmd;
inline installedid_t installedid;

// For the main thread alone.
inline std::wstring curlang;
inline std::wstring curtheme = L"(default)";
inline bool expertmode;

// The interface changes these while the loader runs, so both hold `sync` (manager/manager.h) for them.
inline std::wstring drpext_dir; ///< Takes the place of `drp_dir` while it is not empty.
inline std::wstring state_file = L"untitled.snp";

inline void flags_set(uint32_t bits, bool on)
{
    if (on)
        flags |= bits;
    else
        flags &= ~bits;
}
