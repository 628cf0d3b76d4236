// The state in the log.
#pragma once

#include "inventory/state.h"

/// The system and the devices, each under its own verbosity bit.
void state_print(const state_t *state);

void device_print(const device_t *device, const state_t *state);

/// The device's lines, followed by those of its driver.
void device_printwithdriver(const device_t *device, const state_t *state);
