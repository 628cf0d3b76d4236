// Snapshot files, by which one computer can stand in for another.
#pragma once

#include "inventory/state.h"

#include <string>

constexpr int32_t SNAPSHOT_VERSION = 0x101;

/// Does nothing with FLAG_NOSNAPSHOT. A failure is logged and leaves no damaged file.
void state_save(const state_t *state, const std::wstring &path);

/// Replaces the state with the snapshot, under the emulation in force.
/// False, with a log line, when it cannot be read or is unsound; the state is then left as it was.
bool state_load(state_t *state, const std::wstring &path);
