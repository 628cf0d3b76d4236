/*
 * Turns a broken claim into an abort, keeps reads from being optimised away and makes a heap's
 * unused bytes raise a report.
 */
#include "fuzz/checks.h"

#include <sanitizer/asan_interface.h>

#include <cstdio>
#include <cstdlib>

void fuzz_require(bool holds, const char *claim)
{
    if (holds)
        return;
    std::fprintf(stderr, "It does not hold that %s.\n", claim);
    std::abort();
}

void fuzz_use(uint64_t value)
{
    asm volatile("" : : "r"(value));
}

void fuzz_fence(const heap_t *heap)
{
    ASAN_POISON_MEMORY_REGION(heap->base + heap->used, heap->size - heap->used);
}
