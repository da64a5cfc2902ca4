#include "engine/TrackCommandBlock.h"

namespace Virodad
{
namespace
{
constexpr int maxSlotReadAttempts = 4;
}

TrackCommandBlock::TrackCommandBlock()
    : ring (std::make_unique<TrackCommand[]> (ringSize)), slots (std::make_unique<TrackCommandParameterSlot[]> (slotCount))
{
}

TrackCommandBlock::~TrackCommandBlock() = default;

bool TrackCommandBlock::enqueue (const TrackCommand& command)
{
    // Once a slot holds this kind and target, later values must follow it
    // there, or an older slot value could be applied after a newer ring entry.
    if (claimedSlots != 0)
    {
        if (auto* same = findTrackCommandParameterSlot (command))
        {
            writeSlot (*same, command);
            return true;
        }
    }

    const auto written = writeCount.load (std::memory_order_relaxed);
    if (written - readCount.load (std::memory_order_acquire) < ringSize)
    {
        ring[written % ringSize] = command;
        writeCount.store (written + 1, std::memory_order_release);
        return true;
    }

    TrackCommandParameterSlot* free = nullptr;
    if (auto* same = findTrackCommandParameterSlot (command, &free))
    {
        writeSlot (*same, command);
        return true;
    }

    if (free != nullptr)
    {
        auto& slot = *free;
        writeSlot (slot, command);
        slot.inUse.store (true, std::memory_order_release);
        setClaimedSlots (claimedSlots + 1);
        return true;
    }

    dropped.fetch_add (1, std::memory_order_relaxed);
    return false;
}

TrackCommandParameterSlot* TrackCommandBlock::findTrackCommandParameterSlot (const TrackCommand& command,
                                                                            TrackCommandParameterSlot** freeSlot)
{
    TrackCommandParameterSlot* match = nullptr;
    TrackCommandParameterSlot* firstFree = nullptr;
    const auto drainsNow = drains.load (std::memory_order_acquire);

    for (int i = 0; i < slotCount; ++i)
    {
        auto& slot = slots[(size_t)i];

        if (!slot.inUse.load (std::memory_order_relaxed))
        {
            if (firstFree == nullptr)
                firstFree = &slot;
            continue;
        }

        if (match == nullptr && haveSameKindAndTarget (slot.command.load(), command))
        {
            match = &slot;
            continue;
        }

        // Recycling: a slot seen idle twice, with a drain in between, is free.
        if (slot.pending.load (std::memory_order_acquire))
        {
            slot.idleMark = false;
        }
        else if (!slot.idleMark)
        {
            slot.idleMark = true;
            slot.idleSince = drainsNow;
        }
        else if (slot.idleSince < drainsNow)
        {
            slot.idleMark = false;
            slot.inUse.store (false, std::memory_order_release);
            setClaimedSlots (claimedSlots - 1);
            if (firstFree == nullptr)
                firstFree = &slot;
        }
    }

    if (freeSlot != nullptr)
        *freeSlot = firstFree;
    return match;
}

void TrackCommandBlock::writeSlot (TrackCommandParameterSlot& slot, const TrackCommand& command) noexcept
{
    slot.idleMark = false;
    const auto seq = slot.sequence.load (std::memory_order_relaxed);
    slot.sequence.store (seq + 1, std::memory_order_relaxed);
    slot.command.store (command); // release stores: after the odd count for any reader that sees them
    slot.sequence.store (seq + 2, std::memory_order_release);
    slot.pending.store (true, std::memory_order_release);
    slotWrites.fetch_add (1, std::memory_order_relaxed);
}

void TrackCommandBlock::setClaimedSlots (uint64_t count) noexcept
{
    claimedSlots = count;
    publishedClaimedSlots.store (count, std::memory_order_release);
}

bool TrackCommandBlock::takePendingSlot (TrackCommandParameterSlot& slot, TrackCommand& out) noexcept
{
    if (!slot.inUse.load (std::memory_order_acquire))
        return false;

    // A write that completes after this exchange sets pending again, so its
    // value is applied by a later drain.
    if (!slot.pending.exchange (false, std::memory_order_acq_rel))
        return false;

    for (int attempt = 0; attempt < maxSlotReadAttempts; ++attempt)
    {
        const auto before = slot.sequence.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;

        out = slot.command.load(); // acquire loads: the count below is read after them
        if (slot.sequence.load (std::memory_order_relaxed) == before)
            return true;
    }

    return false;
}
} // namespace Virodad
