#pragma once

#include "effects/framework/ModulatableParameter.h"
#include "effects/framework/TransportInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// A built-in MIDI effect as a MIDI-effect slot drives it. Threads and the
// pending-state hand-over as for audio effects (InternalEffectProcessor.h);
// MIDI effects have no ramps.
class InternalMidiEffectProcessor
{
public:
    InternalMidiEffectProcessor();
    virtual ~InternalMidiEffectProcessor();

    InternalMidiEffectProcessor (const InternalMidiEffectProcessor&) = delete;
    InternalMidiEffectProcessor& operator= (const InternalMidiEffectProcessor&) = delete;

    virtual void prepareToPlay (double sampleRate) = 0;
    // Rewrites the buffer in place; tempo and position come from the block context.
    virtual void processMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples) = 0;
    virtual void reset() = 0;
    virtual void setState (const juce::var& state) = 0;
    virtual juce::var getState() const = 0;
    virtual void applyPendingState();
    virtual void setTransportInfo (const TransportInfo& info);
    // Copies at most maxCount ids (none when the array is null) and returns
    // the total, which may exceed maxCount.
    virtual int getOutputTargets (juce::String* targetIds, int maxCount) const;
    virtual const std::vector<ModulatableParameter>& getModulatableParameters() const;
    // Audio thread: adds a note-off at samplePosition for every note the effect
    // sent and has not ended, and forgets its held notes. The slot calls it
    // when the effect is bypassed or taken out, so that no note hangs.
    virtual void releaseSoundingNotes (juce::MidiBuffer& out, int samplePosition);

    // Registers a parameter (no ramp, linear); past 256 entries nothing happens.
    void addModulatableParameter (const juce::String& id, float* value, float minimum, float maximum);

    std::function<void()> onRoutingChanged; // the MIDI router calls it on the message thread
    std::vector<ModulatableParameter> modulatableParameters;
    std::atomic<bool> pendingStateDirty{true};
    ModulationValueTable modulationValues;
    ParameterBitSet modulatedNow;
    ParameterBitSet modulatedLastBlock;
    std::shared_ptr<std::atomic<bool>> aliveToken;
};
