#pragma once

#include "engine/SeqlockCell.h"
#include "engine/TrackCommand.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Virodad
{
// One overflow slot: a seqlock over the newest command of a kind and target.
struct TrackCommandParameterSlot
{
    std::atomic<uint32_t> sequence{0}; // odd while the producer writes
    std::atomic<bool> pending{false};
    std::atomic<bool> inUse{false};
    bool idleMark = false;  // producer only
    uint64_t idleSince = 0; // producer only: drain count when marked
    SeqlockCell<TrackCommand> command;
};

// The engine's track command block: a 4096-entry single-producer /
// single-consumer ring and, for when the ring is full, 2048 parameter slots
// in which the newest command of each kind and target wins.
//
// Hand-off: the producer is the message thread only (`enqueue`); the consumer
// is whichever thread holds the engine lock (`drain`: the audio callback, or
// an offline export). Ring entries are written before the write count is
// released and are read after it is acquired; the read count is released
// after the entries are applied. Parameter slots are seqlocks: the consumer
// never blocks on one and never applies a half-written command.
// Retire rule: nothing is freed; ring and slots are allocated once. A slot is
// given back by the producer only after it was found not pending in two of
// its searches with at least one completed drain in between, so the consumer
// has finished with it.
class TrackCommandBlock
{
public:
    static constexpr uint64_t ringSize = 4096;
    static constexpr int slotCount = 2048;

    TrackCommandBlock();
    ~TrackCommandBlock();

    TrackCommandBlock (const TrackCommandBlock&) = delete;
    TrackCommandBlock& operator= (const TrackCommandBlock&) = delete;

    // Producer. False when the command found neither ring room nor a slot
    // and was dropped (and counted).
    bool enqueue (const TrackCommand& command);

    // Consumer: applies the ring entries in order, then every pending slot,
    // then counts one completed drain. Entries added meanwhile wait for the
    // next drain.
    template <typename Apply> void drain (Apply&& apply) noexcept
    {
        const auto written = writeCount.load (std::memory_order_acquire);
        for (auto r = readCount.load (std::memory_order_relaxed); r != written; ++r)
            apply (static_cast<const TrackCommand&> (ring[r % ringSize]));
        readCount.store (written, std::memory_order_release);

        if (publishedClaimedSlots.load (std::memory_order_acquire) != 0)
        {
            TrackCommand copy;
            for (int i = 0; i < slotCount; ++i)
                if (takePendingSlot (slots[(size_t)i], copy))
                    apply (static_cast<const TrackCommand&> (copy));
        }

        drains.fetch_add (1, std::memory_order_acq_rel);
    }

    uint64_t droppedCount() const noexcept { return dropped.load (std::memory_order_relaxed); }
    uint64_t slotWriteCount() const noexcept { return slotWrites.load (std::memory_order_relaxed); }
    uint64_t drainCount() const noexcept { return drains.load (std::memory_order_acquire); }
    uint64_t claimedSlotCount() const noexcept { return publishedClaimedSlots.load (std::memory_order_acquire); }

private:
    // The slot holding the same kind and target, or null; ages the others and,
    // when asked, reports the first free one.
    TrackCommandParameterSlot* findTrackCommandParameterSlot (const TrackCommand& command,
                                                              TrackCommandParameterSlot** freeSlot = nullptr);
    void writeSlot (TrackCommandParameterSlot& slot, const TrackCommand& command) noexcept;
    void setClaimedSlots (uint64_t count) noexcept;
    static bool takePendingSlot (TrackCommandParameterSlot& slot, TrackCommand& out) noexcept;

    std::unique_ptr<TrackCommand[]> ring;
    std::atomic<uint64_t> writeCount{0}; // producer
    std::atomic<uint64_t> readCount{0};  // consumer
    std::atomic<uint64_t> dropped{0};
    std::atomic<uint64_t> slotWrites{0}; // producer: commands written into slots
    std::atomic<uint64_t> drains{0}; // consumer
    uint64_t claimedSlots = 0;       // producer
    std::atomic<uint64_t> publishedClaimedSlots{0};
    std::unique_ptr<TrackCommandParameterSlot[]> slots;
};
} // namespace Virodad
