// The queue by which the thread that reads archives feeds the indexing thread, so that the two overlap.
// Once a pack's first item is sent, only the indexing thread writes to that pack.
#pragma once

#include "driverpacks/driverpack.h"
#include "foundation/buffer.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

enum inflistkind_t {
    INFLIST_STOP,
    INFLIST_INF,
    INFLIST_CATALOG,
    INFLIST_FINISH,        ///< The pack's last file has been sent.
    INFLIST_FINISH_BROKEN, ///< The same, but some of its files could not be read.
};

struct inflist_t {
    inflistkind_t kind = INFLIST_STOP;
    driverpack_t *drp = nullptr;
    std::string folder = {};
    std::string name = {};
    buffer_t data = {};
};

/// For one sender and one receiver. A solid block hands over hundreds of items at once, so the two meet
/// through counters, and an event is signalled only for a side that has gone to sleep.
struct ring_t {
    std::vector<inflist_t> inflist;
    HANDLE dataready;  ///< For the receiver, once it waits.
    HANDLE slotvacant; ///< For the sender, once it waits.
    std::atomic<size_t> sent;
    std::atomic<size_t> taken;
    std::atomic<bool> receiver_waits;
    std::atomic<bool> sender_waits;

    // The sender's.
    size_t reclaimed; ///< Items known to be taken, whose bytes no longer count.
    size_t queued_bytes;
    std::vector<size_t> sizes;
};

/// False when the events cannot be had; the ring must be freed all the same.
[[nodiscard]] bool ring_init(ring_t *ring);
void ring_free(ring_t *ring);

/// Waits until there is room, in slots and in bytes.
void ring_send(ring_t *ring, inflist_t item);

/// Waits for the next item.
[[nodiscard]] inflist_t ring_receive(ring_t *ring);
