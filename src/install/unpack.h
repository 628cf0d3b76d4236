// Bringing the files of a driver into the run's folder, and knowing which of them can be trusted to be there.
#pragma once

#include "install/job.h"
#include "install/workfolder.h"

#include <set>
#include <string>
#include <vector>

/// One run of the archiver, or one copy of a loose folder.
struct extraction_t {
    std::wstring pack;
    std::set<std::wstring> written;  ///< Upper-case paths below the run's folder.
    std::set<std::wstring> refused;  ///< Those of them that could not be claimed.
    std::set<std::wstring> returned; ///< Where what was moved aside went back, or was to, in the same form.
    bool complete;
};

struct unpacker_t {
    workfolder_t folder;
    std::vector<extraction_t> history; ///< The latest last.
};

/// Makes the job's INF folder available: a loose one stays where it is for an installation, anything else
/// goes into the run's folder. The folders of the checked rows further down come out of the archive along
/// with it. Takes long, so `sync` must not be held.
/// The result is ARCHIVER_OK, ARCHIVER_STOPPED when the job is no longer wanted, or else the archiver's exit
/// code or the system error of a copy.
[[nodiscard]] uint32_t unpack_job(unpacker_t *unpacker, const job_t *job, bool installing);
