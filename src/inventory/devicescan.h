// The scan of this computer's devices.
#pragma once

#include "inventory/state.h"

/// Adds every present device and its driver to a state that holds the fast system information.
void state_scandevices(state_t *state);
