// The lock that one run of the program at a time, on the whole computer, holds while it installs or
// extracts drivers, whichever session and account it runs in.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

/// Waits for the lock, saying so in the log while another run holds it, and asks `wanted` now and then
/// whether to go on waiting; without it, waits as long as it takes. The lock belongs to the calling thread.
/// ERROR_SUCCESS with `*lock` set; ERROR_CANCELLED when `wanted` gave up; or the system's error.
[[nodiscard]] uint32_t runlock_take(HANDLE *lock, const std::function<bool()> &wanted);

/// On the thread that took it. Does nothing when the lock is not held.
void runlock_release(HANDLE *lock);
