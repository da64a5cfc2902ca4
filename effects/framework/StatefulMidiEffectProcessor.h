#pragma once

#include "effects/framework/InternalMidiEffectProcessor.h"

#include <array>
#include <atomic>

// A MIDI effect whose state is one plain record with fromVar and toVar.
//
// Hand-over: three slots and two atomic indices. setState (message thread)
// writes a slot that is neither the latest published one nor the one the
// audio thread announced it reads, then publishes it in latestSlot. The audio
// thread announces the slot it reads in readingSlot (acquireLatestState) and
// keeps reading it until its next acquire. Nothing is retired.
template <typename State> class StatefulMidiEffectProcessor : public InternalMidiEffectProcessor
{
public:
    void setState (const juce::var& newState) override
    {
        const auto parsed = State::fromVar (newState);
        state = parsed;

        const int latest = latestSlot.load (std::memory_order_acquire);
        const int reading = readingSlot.load (std::memory_order_acquire);
        int target = 0;
        while (target == latest || target == reading)
            ++target;

        slots[(size_t)target] = parsed;
        latestSlot.exchange (target, std::memory_order_acq_rel);
        updateFromState();
    }

    juce::var getState() const override { return state.toVar(); }

    // The built-in MIDI effects override it to raise pendingStateDirty.
    virtual void updateFromState() {}

protected:
    // Audio thread: the latest published record, held until the next acquire.
    const State& acquireLatestState() noexcept
    {
        int n = latestSlot.load (std::memory_order_acquire);
        readingSlot.exchange (n, std::memory_order_acq_rel);
        for (int now = latestSlot.load (std::memory_order_acquire); now != n;
             now = latestSlot.load (std::memory_order_acquire))
        {
            n = now;
            readingSlot.exchange (n, std::memory_order_acq_rel);
        }
        return slots[(size_t)n];
    }

    State state; // message-thread copy
    std::array<State, 3> slots{};
    std::atomic<int> latestSlot{0};
    std::atomic<int> readingSlot{-1}; // -1: no slot is being read
};
