#include "install/progress.h"

#include "foundation/options.h"
#include "install/install.h"
#include "install/job.h"
#include "manager/viewport.h"
#include "vault/langkeys.h"

#include <algorithm>

/// The last tenth of a row's bar is left for installing the driver.
constexpr int32_t PROGRESS_EXTRACTED = 900;

constexpr int32_t progress_statuses[] = {STR_INST_EXTRACT, STR_INST_INSTALL, STR_INST_INSTALLING,
                                         STR_EXTR_EXTRACTING, STR_REST_CREATING};

// Guarded by `sync`.
static uint64_t extract_total;
static uint64_t extract_completed;

void extract_settotal(uint64_t total)
{
    const lockguard_t guard(&sync);
    extract_completed = 0;
    extract_total = total;
}

HRESULT extract_setcompleted(uint64_t completed)
{
    const lockguard_t guard(&sync);
    if (!job_iswanted())
        return E_ABORT;
    extract_completed = std::min(completed, extract_total);
    redrawfield();
    return S_OK;
}

void install_itemprogress(manager_t *manager)
{
    drvitem_t *row = manager_getdevicerow(manager, install_item);
    if (!row)
        return;
    const bool busy = std::ranges::count(progress_statuses, row->status) > 0;
    const int32_t scale =
        (install_mode & INSTALLMODE_INSTALL) && row->checked ? PROGRESS_EXTRACTED : PROGRESS_FULL;
    row->progress =
        busy && extract_total ? static_cast<int32_t>(extract_completed * scale / extract_total) : 0;
}

void install_totalprogress(manager_t *manager)
{
    drvitem_t *overall = &manager->items[FIXEDITEM_INSTALL];
    if (install_state == INSTALL_IDLE) {
        overall->progress = 0;
        return;
    }

    int32_t total = 0;
    int32_t done = 0;
    for (const drvitem_t &row : manager_devicerows(manager)) {
        total += row.checked || row.status;
        done += !row.checked && row.status;
    }
    if (!total)
        return;

    const drvitem_t *current = manager_getdevicerow(manager, install_item);
    const int32_t part = current && current->checked ? current->progress / total : 0;
    overall->progress = part + done * PROGRESS_FULL / total;
    overall->error = done;
    overall->total = total;
}
