#pragma once

#include <juce_core/juce_core.h>

// Calls fn on each slot of a chain in turn, holding the chain's spin lock only
// while one element is read: what is done with a slot (a plug-in's prepare or
// release) may take a while, and the audio thread takes the same lock.
template <typename Slot, typename Fn>
void forEachSlotOneByOne (juce::SpinLock& lock, const juce::OwnedArray<Slot>& slots, Fn&& fn)
{
    for (int i = 0;; ++i)
    {
        Slot* slot = nullptr;
        {
            const juce::SpinLock::ScopedLockType sl (lock);
            if (i >= slots.size())
                return;
            slot = slots[i];
        }
        if (slot != nullptr)
            fn (*slot);
    }
}
