// One driver to install, copied out of its row: whenever `sync` is released, a rescan may replace the list
// and free what the old rows pointed to.
#pragma once

#include "manager/manager.h"

#include <string>

struct job_t {
    std::wstring packfolder;
    std::wstring packname;
    bool loose;
    std::wstring infdir; ///< As hwidmatch_getinfdir gives it.
    std::wstring infname;
    std::wstring hwid;
};

[[nodiscard]] job_t job_fromcandidate(const hwidmatch_t *candidate);

[[nodiscard]] std::wstring job_getpackpath(const job_t *job);

/// Where the INF is once the pack's files lie in `folder`.
[[nodiscard]] std::wstring job_getinfpath(const job_t *job, const std::wstring &folder);

/// The row being processed, in the list that is shown now; null when that has none. With `sync` held.
[[nodiscard]] drvitem_t *job_getrow();

// These take `sync` themselves.

/// False once the run is being stopped, or the row has been unchecked or is gone.
[[nodiscard]] bool job_iswanted();

void job_setstatus(int32_t status);
