#include "engine/EngineStateSnapshot.h"

namespace Virodad
{
namespace
{
constexpr int maxReadAttempts = 8;
}

EngineStateSnapshotRing::EngineStateSnapshotRing() : slots (std::make_unique<EngineStateSnapshot[]> (slotCount)) {}

void EngineStateSnapshotRing::publish (const EngineStateSnapshot& snapshot) noexcept
{
    const auto n = sequence.load (std::memory_order_relaxed);
    // Keeps the slot writes after the previous count store, for readers that
    // check the count after copying.
    std::atomic_thread_fence (std::memory_order_release);
    slots[n % slotCount] = snapshot;
    sequence.store (n + 1, std::memory_order_release);
}

EngineStateSnapshot readEngineStateSnapshot (const EngineStateSnapshotRing& ring) noexcept
{
    for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
    {
        const auto n = ring.sequence.load (std::memory_order_acquire);
        if (n == 0)
            return {};

        EngineStateSnapshot copy = ring.slots[(n - 1) % EngineStateSnapshotRing::slotCount];
        std::atomic_thread_fence (std::memory_order_acquire);
        // The writer reuses slot (n - 1) only when it writes record n + 3.
        if (ring.sequence.load (std::memory_order_relaxed) <= n + 2)
            return copy;
    }

    const auto newest = ring.sequence.load (std::memory_order_acquire);
    return ring.slots[(newest - 1) % EngineStateSnapshotRing::slotCount];
}
} // namespace Virodad
