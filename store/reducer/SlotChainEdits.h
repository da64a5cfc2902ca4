#pragma once

// Edits shared by the three device chains: a track's audio effects, its MIDI
// effects and the master chain.

#include "store/DeviceSlotState.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

namespace VirodadStore
{
// Chain lengths the state keeps.
constexpr int maxEffectSlotsPerChain = 32; // a track's chain and the master chain
constexpr int maxMidiEffectSlots = 16;

// A fresh slot uid: 32 lower-case hexadecimal digits of a random UUID.
juce::String newSlotUid();

template <typename Slot> bool isValidSlotIndex (const std::vector<Slot>& chain, int index)
{
    return index >= 0 && index < (int)chain.size();
}

// Inserts at insertIndex when it names an existing slot, else appends.
template <typename Slot> void insertOrAppend (std::vector<Slot>& chain, Slot slot, int insertIndex)
{
    if (isValidSlotIndex (chain, insertIndex))
        chain.insert (chain.begin() + insertIndex, std::move (slot));
    else
        chain.push_back (std::move (slot));
}

// toIndex names the gap before the slot that is there now (count for the
// end). A move needs a real slot and a gap other than its own position.
inline bool isSlotMove (int count, int fromIndex, int toIndex)
{
    return fromIndex >= 0 && fromIndex < count && toIndex >= 0 && toIndex <= count && fromIndex != toIndex;
}

// Precondition: isSlotMove.
template <typename Slot> void moveSlot (std::vector<Slot>& chain, int fromIndex, int toIndex)
{
    auto slot = std::move (chain[(std::size_t)fromIndex]);
    chain.erase (chain.begin() + fromIndex);
    const int target = fromIndex < toIndex ? toIndex - 1 : toIndex;
    chain.insert (chain.begin() + target, std::move (slot));
}

// Pasted slots keep their order and get fresh uids; insertIndex outside the
// chain appends. Slots beyond the limit are dropped.
template <typename Slot>
void pasteSlots (std::vector<Slot>& chain, const std::vector<Slot>& pasted, int insertIndex, int limit)
{
    for (std::size_t i = 0; i < pasted.size() && (int)chain.size() < limit; ++i)
    {
        auto slot = pasted[i];
        slot.uid = newSlotUid();

        const int count = (int)chain.size();
        if (insertIndex >= 0 && insertIndex < count)
        {
            const auto at = std::clamp ((juce::int64)insertIndex + (juce::int64)i, (juce::int64)0, (juce::int64)count);
            chain.insert (chain.begin() + (std::ptrdiff_t)at, std::move (slot));
        }
        else
        {
            chain.push_back (std::move (slot));
        }
    }
}

// The properties edit of a track or master effect slot: a non-empty name (at
// most 128 characters), a colour unless it is the grey that means "keep", and
// mix and pan clamped.
void applyEffectSlotProperties (EffectSlotState& slot, const juce::String& name, juce::Colour colour, float mixLevel,
                                float pan);
} // namespace VirodadStore
