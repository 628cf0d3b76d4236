#include "app/viruscheck.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/log.h"
#include "foundation/monitor.h"
#include "foundation/text.h"
#include "manager/layout.h"

#include <cerrno>
#include <cstring>
#include <utility>

// What a user who has checked the medium leaves on it.
constexpr char AUTORUN_MARKER[] = "[NOT_A_VIRUS]";
constexpr wchar_t FOLDER_MARKER[] = L"not_a_virus.txt";

static monitor_t *root_monitor;

static bool root_hasautorun()
{
    const std::wstring path = L"\\autorun.inf";
    if (!file_exists(path))
        return false;
    const file_t file = file_open(path, L"rb");
    if (!file) {
        log_con("NOTE: cannot open autorun.inf [error: %d]\n", errno);
        return false;
    }
    char start[4096];
    start[std::fread(start, 1, sizeof start - 1, file.get())] = '\0';
    return !std::strstr(start, AUTORUN_MARKER);
}

static bool rootfolder_isunmarked(const std::wstring &name)
{
    const std::wstring folder = L'\\' + name;
    return file_exists(folder) && !file_exists(path_join(folder, FOLDER_MARKER));
}

static bool root_hashiddenfolders()
{
    bool found = false;
    for (const folderentry_t &entry : folder_list(L"")) {
        if (!folderentry_isfolder(&entry) || !(entry.attributes & FILE_ATTRIBUTE_HIDDEN) ||
            text_equal_nocase(entry.name, L"System Volume Information") || !rootfolder_isunmarked(entry.name))
            continue;
        log_con("VIRUS_WARNING: hidden folder '%ws'\n", entry.name.c_str());
        found = true;
    }
    return found;
}

static void viruscheck_warn(fixeditem_t warning)
{
    const lockguard_t hold(&sync);
    manager_cur->items[warning].visible = VISIBLE_SHOWN;
    manager_layout(manager_cur);
}

void viruscheck(const wchar_t *changed)
{
    console_print("Change: %ws\n", changed);
    const UINT type = GetDriveTypeW(nullptr);
    if (type == DRIVE_CDROM)
        return;
    if (root_hasautorun())
        viruscheck_warn(FIXEDITEM_VIRUS_AUTORUN);
    if (type != DRIVE_REMOVABLE)
        return;
    if (rootfolder_isunmarked(L"RECYCLER"))
        viruscheck_warn(FIXEDITEM_VIRUS_RECYCLER);
    if (root_hashiddenfolders())
        viruscheck_warn(FIXEDITEM_VIRUS_HIDDEN);
}

void viruscheck_start()
{
    const auto on_change = [](const wchar_t *name, int /*action*/, int /*user*/) { viruscheck(name); };
    root_monitor = monitor_start(L"\\", MONITOR_NAMES_AND_WRITES, false, on_change);
}

void viruscheck_stop()
{
    monitor_stop(std::exchange(root_monitor, nullptr));
}
