#include "install/restorepoint.h"

#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/systemlibrary.h"
#include "install/driverinstall.h"
#include "manager/selection.h"
#include "manager/viewport.h"
#include "vault/langkeys.h"

#include <windows.h>

#include <srrestoreptapi.h>

#include <cwchar>

using setrestorepoint_t = decltype(&SRSetRestorePointW);

static void restorepoint_show(int32_t status, int32_t progress)
{
    const lockguard_t guard(&sync);
    drvitem_t *row = &manager_cur->items[FIXEDITEM_RESTOREPOINT];
    row->status = status;
    row->progress = progress;
    redrawfield();
}

static bool restorepoint_request(setrestorepoint_t setrestorepoint)
{
    RESTOREPOINTINFOW request = {};
    request.dwEventType = BEGIN_SYSTEM_CHANGE;
    request.dwRestorePtType = DEVICE_DRIVER_INSTALL;
    std::wcscpy(request.szDescription, L"Installed drivers");

    STATEMGRSTATUS status = {};
    BOOL created = TRUE;
    if (flags & FLAG_DISABLEINSTALL)
        Sleep(DRYRUN_MS);
    else
        created = setrestorepoint(&request, &status);
    log_con("rt rest point{ %d(%d)\n", created, status.nStatus);
    if (!created)
        log_err("ERROR in thread_install: Failed to create restore point\n");
    return created;
}

static bool restorepoint_make()
{
    // Windows 2000 and the server editions have no System Restore.
    HMODULE library = systemlibrary_load("SrClient.dll");
    const scopeguard_t unload([&] {
        if (library)
            FreeLibrary(library);
    });
    auto *function =
        library ? reinterpret_cast<void *>(GetProcAddress(library, "SRSetRestorePointW")) : nullptr;
    if (!function) {
        log_err("ERROR in thread_install: Failed to create restore point %d,%d\n", library, function);
        return false;
    }
    restorepoint_show(STR_REST_CREATING, PROGRESS_FULL / 2);
    return restorepoint_request(reinterpret_cast<setrestorepoint_t>(function));
}

/// Makes the row the one being processed, if it is checked.
static bool restorepoint_take()
{
    const lockguard_t guard(&sync);
    if (!manager_cur->items[FIXEDITEM_RESTOREPOINT].checked)
        return false;
    install_item = FIXEDITEM_RESTOREPOINT;
    return true;
}

void restorepoint_create()
{
    if (!restorepoint_take())
        return;
    const bool created = restorepoint_make();

    const lockguard_t guard(&sync);
    set_rstpnt(manager_cur, false);
    restorepoint_show(created ? STR_REST_CREATED : STR_REST_FAILED, 0);
}
