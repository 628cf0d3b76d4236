// Installing one driver for one hardware ID: by ourselves, or on 64-bit Windows through the helper.
#pragma once

#include "install/helper64/result.h"
#include "install/workfolder.h"

#include <cstdint>
#include <string>

/// How long a step pretends to take under FLAG_DISABLEINSTALL.
constexpr DWORD DRYRUN_MS = 2000;

struct driverresult_t {
    uint32_t code; ///< RESULT_INSTALLED, or a system error code.
    bool restart;  ///< Windows has asked for one, which it may also do after a failure.
};

/// Installs the driver even where Windows prefers the present one, and notes a success in the installed-ID
/// file if there is one. The helper is written into `folder`. Takes long, so `sync` must not be held.
[[nodiscard]] driverresult_t driver_install(const std::wstring &hwid, const std::wstring &infpath,
                                            workfolder_t *folder);
