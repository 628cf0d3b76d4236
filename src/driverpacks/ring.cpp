#include "driverpacks/ring.h"

#include "foundation/system.h"

constexpr size_t RING_SLOTS = 1000;

// Decoding outruns parsing, and a thousand large INFs would not fit a 32-bit process.
constexpr size_t RING_BYTES = 8 << 20;

bool ring_init(ring_t *ring)
{
    *ring = {};
    ring->inflist.resize(RING_SLOTS);
    ring->sizes.resize(RING_SLOTS);
    ring->dataready = CreateSemaphoreW(nullptr, 0, RING_SLOTS, nullptr);
    ring->slotvacant = CreateSemaphoreW(nullptr, 0, RING_SLOTS, nullptr);
    return ring->dataready && ring->slotvacant;
}

void ring_free(ring_t *ring)
{
    closehandle_log(ring->dataready, L"driverpack_genindex", L"dataready");
    closehandle_log(ring->slotvacant, L"driverpack_genindex", L"slotvacant");
    *ring = {};
}

static size_t ring_advance(size_t *position)
{
    const size_t slot = *position;
    *position = (slot + 1) % RING_SLOTS;
    return slot;
}

static bool ring_hasroom(const ring_t *ring, size_t bytes)
{
    return ring->queued_items == 0 ||
           (ring->queued_items < RING_SLOTS && ring->queued_bytes + bytes <= RING_BYTES);
}

void ring_send(ring_t *ring, inflist_t item)
{
    while (!ring_hasroom(ring, item.data.size)) {
        WaitForSingleObject(ring->slotvacant, INFINITE);
        ring->queued_items--;
        ring->queued_bytes -= ring->sizes[ring_advance(&ring->pos_reclaim)];
    }
    const size_t slot = ring_advance(&ring->pos_in);
    ring->queued_items++;
    ring->queued_bytes += item.data.size;
    ring->sizes[slot] = item.data.size;
    ring->inflist[slot] = std::move(item);
    ReleaseSemaphore(ring->dataready, 1, nullptr);
}

inflist_t ring_receive(ring_t *ring)
{
    WaitForSingleObject(ring->dataready, INFINITE);
    inflist_t item = std::move(ring->inflist[ring_advance(&ring->pos_out)]);
    ReleaseSemaphore(ring->slotvacant, 1, nullptr);
    return item;
}
