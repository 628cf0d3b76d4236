// The unattended cycle: a pass, a rescan, and another pass for as long as that brings up more to install.
#pragma once

#include <string>

struct finishcommand_t {
    std::wstring program; ///< Empty when nothing is to run.
    std::wstring parameters;
};

/// For after a hand-over while no pass is running. Under FLAG_AUTOINSTALL it starts the next pass or ends
/// the cycle; without, it only makes the installer idle. The caller does not hold `sync`.
void autoinstall_step();

/// What the end of the cycle runs: `finish_cmd`, or when a driver needs a restart `finishrb_cmd`, or where
/// that is not set and the user has ticked the reboot checkbox, the restart itself.
[[nodiscard]] finishcommand_t autoinstall_finishcommand();
