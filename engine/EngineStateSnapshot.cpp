/*
 * Passes state records round a ring and reads the newest back without blocking the writer, trying
 * again a bounded number of times when a copy overlapped a write.
 */
#include "engine/EngineStateSnapshot.h"

namespace Virodad
{
namespace
{
constexpr int maxReadAttempts = 8;
}

EngineStateSnapshotRing::EngineStateSnapshotRing() : slots (std::make_unique<Slot[]> (slotCount)) {}

void EngineStateSnapshotRing::publish (const EngineStateSnapshot& snapshot) noexcept
{
    // Relaxed is enough, as only the one writer changes the count and versions. The fifth publish
    // has n = 4 and reuses slot 0, taking its version from 2 to 4.
    const auto n = sequence.load (std::memory_order_relaxed);
    auto& slot = slots[n % slotCount];
    const auto version = slot.version.load (std::memory_order_relaxed);
    slot.version.store (version + 1, std::memory_order_relaxed);
    slot.record.store (snapshot); // release stores: after the odd version for any reader that sees them
    slot.version.store (version + 2, std::memory_order_release);
    sequence.store (n + 1, std::memory_order_release);
}

EngineStateSnapshot readEngineStateSnapshot (const EngineStateSnapshotRing& ring) noexcept
{
    for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
    {
        const auto n = ring.sequence.load (std::memory_order_acquire);
        if (n == 0)
            return {};

        const auto& slot = ring.slots[(n - 1) % EngineStateSnapshotRing::slotCount];
        const auto version = slot.version.load (std::memory_order_acquire);
        // An odd version means the writer has lapped the ring; the retry loads the count again to
        // find a newer slot.
        if ((version & 1u) != 0)
            continue;

        auto copy = slot.record.load(); // acquire loads: the version below is read after them
        if (slot.version.load (std::memory_order_relaxed) == version)
            return copy;
    }

    // A zero count returned inside the loop, so the subtraction cannot wrap.
    const auto newest = ring.sequence.load (std::memory_order_acquire);
    return ring.slots[(newest - 1) % EngineStateSnapshotRing::slotCount].record.load();
}
} // namespace Virodad
