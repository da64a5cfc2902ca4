#pragma once

#include "effects/framework/InternalEffectProcessor.h"

#include <mutex>

// An effect whose state is one plain record with fromVar and toVar.
//
// Hand-over: setState parses on the message thread, stores the record into
// lockedState under stateMutex (what getState returns) and then into the
// working copy `state`, which the DSP reads without a lock. Every numeric
// field the DSP reads is a RelaxedValue (realtime/RelaxedValue.h): copying a
// record stores field by field, whole and relaxed, so a block sees each field
// before or after an update (possibly some of one update and not yet the
// others); text fields are never read on the audio thread. The mutex is never
// taken on the audio thread. Nothing is retired.
template <typename State> class StatefulEffectProcessor : public InternalEffectProcessor
{
public:
    void setState (const juce::var& newState) override
    {
        const auto parsed = State::fromVar (newState);
        {
            const std::lock_guard<std::mutex> lock (stateMutex);
            lockedState = parsed;
        }
        state = parsed;
        updateFromState();
    }

    juce::var getState() const override
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        return lockedState.toVar();
    }

    // Derives working parameters from `state`; effects that need fresh values
    // per block also call it first thing in processBlock.
    virtual void updateFromState() {}

protected:
    State state;
    State lockedState;
    mutable std::mutex stateMutex;
};
