#include "driverpacks/ring.h"

#include "foundation/system.h"

constexpr size_t RING_SLOTS = 1000;

// Decoding outruns parsing, and a thousand large INFs would not fit a 32-bit process.
constexpr size_t RING_BYTES = 8 << 20;

bool ring_init(ring_t *ring)
{
    ring->inflist = std::vector<inflist_t>(RING_SLOTS);
    ring->sizes = std::vector<size_t>(RING_SLOTS);
    ring->sent = ring->taken = ring->reclaimed = ring->queued_bytes = 0;
    ring->receiver_waits = ring->sender_waits = false;
    ring->dataready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ring->slotvacant = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return ring->dataready && ring->slotvacant;
}

void ring_free(ring_t *ring)
{
    closehandle_log(ring->dataready, L"driverpack_genindex", L"dataready");
    closehandle_log(ring->slotvacant, L"driverpack_genindex", L"slotvacant");
    ring->dataready = ring->slotvacant = nullptr;
    ring->inflist = std::vector<inflist_t>();
    ring->sizes = std::vector<size_t>();
}

/// Sleeps until `ready` holds. The other side checks `waits` after every change that it makes, and both are
/// sequentially consistent, so either this sees the change or the other side sees that this sleeps.
template <typename condition_t>
static void ring_waitfor(std::atomic<bool> *waits, HANDLE wakeup, condition_t ready)
{
    while (!ready()) {
        waits->store(true);
        if (ready()) {
            // A wakeup that is signalled all the same only makes a later wait look once more.
            waits->store(false);
            return;
        }
        WaitForSingleObject(wakeup, INFINITE);
    }
}

static void ring_wake(std::atomic<bool> *waits, HANDLE wakeup)
{
    if (waits->exchange(false))
        SetEvent(wakeup);
}

static void ring_reclaim(ring_t *ring)
{
    for (const size_t taken = ring->taken; ring->reclaimed != taken; ring->reclaimed++)
        ring->queued_bytes -= ring->sizes[ring->reclaimed % RING_SLOTS];
}

static bool ring_hasroom(ring_t *ring, size_t bytes)
{
    ring_reclaim(ring);
    const size_t queued_items = ring->sent - ring->reclaimed;
    return queued_items == 0 || (queued_items < RING_SLOTS && ring->queued_bytes + bytes <= RING_BYTES);
}

void ring_send(ring_t *ring, inflist_t item)
{
    const size_t bytes = item.data.size;
    ring_waitfor(&ring->sender_waits, ring->slotvacant, [&] { return ring_hasroom(ring, bytes); });
    const size_t sent = ring->sent;
    ring->queued_bytes += bytes;
    ring->sizes[sent % RING_SLOTS] = bytes;
    ring->inflist[sent % RING_SLOTS] = std::move(item);
    ring->sent = sent + 1;
    ring_wake(&ring->receiver_waits, ring->dataready);
}

inflist_t ring_receive(ring_t *ring)
{
    const size_t taken = ring->taken;
    ring_waitfor(&ring->receiver_waits, ring->dataready, [&] { return ring->sent != taken; });
    inflist_t item = std::move(ring->inflist[taken % RING_SLOTS]);
    ring->taken = taken + 1;
    ring_wake(&ring->sender_waits, ring->slotvacant);
    return item;
}
