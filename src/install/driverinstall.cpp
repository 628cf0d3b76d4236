#include "install/driverinstall.h"

#include "foundation/cmdline.h"
#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/resource.h"
#include "foundation/retry.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "install/autoclicker.h"
#include "install/ondisk.h"

#include <windows.h>

#include <newdev.h>
#include <setupapi.h>

#include <algorithm>
#include <vector>

constexpr wchar_t HELPER_NAME[] = L"install64.exe";

/// The helper runs elevated, so a file that merely has its name will not do. Opens it so that, while the
/// handle is open, nobody can write, rename or delete it, and checks what it holds then: the file that is
/// started is the one that was checked. Null when it is not the genuine one.
static HANDLE helper_lock(const std::wstring &path, retryheld_t *held)
{
    HANDLE file = retry_createfile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                   retry_isheld, held);
    if (!file)
        return nullptr;
    const bytes_t genuine = get_resource(RES_HELPER64);
    // One byte more than it should have shows a longer file.
    std::vector<uint8_t> content(genuine.size() + 1);
    size_t filled = 0;
    for (DWORD read = 1; read > 0 && filled < content.size(); filled += read) {
        if (!ReadFile(file, content.data() + filled, content.size() - filled, &read, nullptr))
            break;
    }
    if (std::ranges::equal(std::span(content).first(filled), genuine))
        return file;
    CloseHandle(file);
    return nullptr;
}

static void helper_write(workfolder_t *folder)
{
    const std::wstring path = folder->root + HELPER_NAME;
    const bool entered = workfolder_enter(folder) == ERROR_SUCCESS;
    if (HANDLE genuine = entered ? helper_lock(path, &folder->ledger.held) : nullptr) {
        CloseHandle(genuine);
        return;
    }
    // The file is first written under a temporary name.
    const bool allowed = entered && workfolder_claim(folder, HELPER_NAME) &&
                         workfolder_claim(folder, std::wstring(HELPER_NAME) + UNFINISHED_ENDING);
    if (allowed)
        mkdir_r(path_verbatim(folder->root));
    log_con("Dir: (%ws)\n", folder->path.c_str());
    const bool written = allowed && file_replace(path, {get_resource(RES_HELPER64)}, &folder->ledger.held);
    log_con(written ? "Created '%ws'\n" : "Failed to create '%ws'\n",
            path_join(folder->path, HELPER_NAME).c_str());
}

static void helper_run(workfolder_t *folder, const std::wstring &hwid, const std::wstring &infpath,
                       driverresult_t *result)
{
    const std::wstring path = folder->root + HELPER_NAME;
    const std::wstring arguments = cmdline_quote(hwid) + L' ' + cmdline_quote(infpath);
    log_con("'%ws %ws'\n", path_join(folder->path, HELPER_NAME).c_str(), arguments.c_str());
    HANDLE lock = helper_lock(path, &folder->ledger.held);
    if (!lock) {
        result->code = file_exists(path) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        if (folder->state == WORKFOLDER_REFUSED)
            log_err(
                "ERROR in helper_run(): the helper cannot be written into '%ws', which this run does not use "
                "(%d)\n",
                folder->path.c_str(), int(folder->refusal));
        else
            log_err("ERROR in helper_run(): '%ws' is not the program's own helper\n", path.c_str());
        return;
    }
    const scopeguard_t unlock([&] { CloseHandle(lock); });

    const uint32_t code = run_command(path, arguments, SW_HIDE, true);
    if ((code & ~RESULT_RESTART) == RESULT_INSTALLED)
        *result = {.code = RESULT_INSTALLED, .restart = (code & RESULT_RESTART) != 0};
    else
        result->code = result_fromerror(code);
}

static driverresult_t driver_updateonce(const std::wstring &hwid, const std::wstring &infpath,
                                        workfolder_t *folder)
{
    BOOL restart = FALSE;
    SetLastError(ERROR_SUCCESS);
    const BOOL installed = UpdateDriverForPlugAndPlayDevicesW(nullptr, hwid.c_str(), infpath.c_str(),
                                                              INSTALLFLAG_FORCE, &restart);
    driverresult_t result = {.code = installed ? RESULT_INSTALLED : result_fromerror(GetLastError()),
                             .restart = restart != FALSE};
    if (result.code == ERROR_IN_WOW64)
        helper_run(folder, hwid, infpath, &result);
    return result;
}

static driverresult_t driver_update(const std::wstring &hwid, const std::wstring &infpath,
                                    workfolder_t *folder)
{
    if (flags & FLAG_DISABLEINSTALL) {
        Sleep(DRYRUN_MS);
        return {.code = RESULT_INSTALLED, .restart = true};
    }
    // Windows reads the driver's files as it installs them, which another program may hold for a moment.
    driverresult_t result;
    const auto update = [&] {
        result = driver_updateonce(hwid, infpath, folder);
        SetLastError(result.code == RESULT_INSTALLED ? ERROR_SUCCESS : result.code);
        return result.code == RESULT_INSTALLED;
    };
    retry_step(infpath, update, retry_isheld, &folder->ledger.held);
    return result;
}

static void installedid_save(const std::wstring &hwid)
{
    if (!installedid.save)
        return;
    if (const file_t file = file_open(installedid.file, L"a+"))
        std::fputs((text_narrow(hwid) + '\n').c_str(), file.get());
    else
        log_err("Failed to create '%ws'\n", installedid.file.c_str());
}

driverresult_t driver_install(const std::wstring &hwid, const std::wstring &infpath, workfolder_t *folder)
{
    helper_write(folder);
    HANDLE clicker = autoclicker_start();
    const driverresult_t result = driver_update(hwid, path_absolute(infpath), folder);
    autoclicker_stop(clicker);
    if (result.code == RESULT_INSTALLED)
        installedid_save(hwid);
    return result;
}
