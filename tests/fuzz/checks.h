// What lets a harness notice a fault that would not crash by itself.
#pragma once

#include "foundation/heap.h"

#include <cstddef>
#include <cstdint>

/// Called by libFuzzer for each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

/// Ends the run as a finding unless the claim holds.
void fuzz_require(bool holds, const char *claim);

/// Keeps the compiler from dropping the reads that produced the value.
void fuzz_use(uint64_t value);

/// Has AddressSanitizer report any access to the heap's spare capacity. Nothing may be appended afterwards.
void fuzz_fence(const heap_t *heap);
