// A critical section and the guard that holds it.
#pragma once

#include <windows.h>

/// May be entered again by the thread that holds it.
struct lock_t {
    lock_t() noexcept { InitializeCriticalSection(&section); }
    lock_t(const lock_t &) = delete;
    lock_t &operator=(const lock_t &) = delete;
    ~lock_t() { DeleteCriticalSection(&section); }

    CRITICAL_SECTION section{};
};

/// Holds a lock until the scope ends.
struct [[nodiscard]] lockguard_t {
    explicit lockguard_t(lock_t *held) : lock(held) { EnterCriticalSection(&lock->section); }
    lockguard_t(const lockguard_t &) = delete;
    lockguard_t &operator=(const lockguard_t &) = delete;
    ~lockguard_t() { LeaveCriticalSection(&lock->section); }

    lock_t *lock;
};
