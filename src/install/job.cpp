#include "install/job.h"

#include "foundation/file.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "manager/viewport.h"

job_t job_fromcandidate(const hwidmatch_t *candidate)
{
    return {.packfolder = hwidmatch_getpackpath(candidate),
            .packname = hwidmatch_getpackname(candidate),
            .loose = driverpack_isloose(candidate->drp),
            .infdir = text_widen(hwidmatch_getinfdir(candidate)),
            .infname = text_widen(hwidmatch_getinfname(candidate)),
            .hwid = text_upper(text_widen(hwidmatch_gethwid(candidate)))};
}

std::wstring job_getpackpath(const job_t *job)
{
    return path_join(job->packfolder, job->packname);
}

std::wstring job_getinfpath(const job_t *job, const std::wstring &folder)
{
    return path_join(folder, job->infdir + job->infname);
}

drvitem_t *job_getrow()
{
    return manager_getdevicerow(manager_cur, install_item);
}

bool job_iswanted()
{
    const lockguard_t guard(&sync);
    const drvitem_t *row = job_getrow();
    return install_state == INSTALL_RUNNING && row && row->checked;
}

void job_setstatus(int32_t status)
{
    const lockguard_t guard(&sync);
    if (drvitem_t *row = job_getrow())
        row->status = status;
    redrawfield();
}
