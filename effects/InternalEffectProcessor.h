#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// The engine's per-block transport record for built-in effects; valid during
// the call that receives it only.
struct EffectTransportInfo
{
    bool playing = false;
    double beatPosition = 0.0; // beat of the block start
    double timeSeconds = 0.0;  // time of the block start
    bool offlineExport = false;
    bool countIn = false;
    int32_t timeSigNumerator = 4;
};

// A built-in audio effect, as an effect slot owns it. Only the operations the
// engine calls are declared so far, in the order of the full interface, with
// their default behaviour.
class InternalEffectProcessor
{
public:
    virtual ~InternalEffectProcessor() = default;

    // Never while a block of this processor runs; allocates what the audio thread needs.
    virtual void prepareToPlay (double sampleRate, int maximumBlockSize) = 0;
    // Audio thread, in place.
    virtual void processBlock (juce::AudioBuffer<float>& buffer) = 0;
    virtual void reset() = 0;

    virtual void setTempo (double /*bpm*/) {}
    virtual void setTransportInfo (const EffectTransportInfo& /*info*/) {}
    virtual double getTempo() const { return 120.0; }
    virtual void setNonRealtime (bool /*offline*/) {}
    virtual int getLatencySamples() const { return 0; }
    virtual bool producesSoundWithoutInput() const { return false; }
    virtual bool acceptsSidechain() const { return false; }
    // Valid for the next processBlock only.
    virtual void setSidechainBuffer (const juce::AudioBuffer<float>* /*sidechain*/) {}
    // The slot's copy of its unprocessed input, passed only while the mix is
    // strictly between 0 and 1; valid for the next processBlock only.
    virtual void setDryInputBuffer (const juce::AudioBuffer<float>* /*dry*/) {}
    // Writes at most `maximum` target ids; returns how many it wrote.
    virtual int getOutputTargets (int64_t* /*targets*/, int /*maximum*/) const { return 0; }
    virtual const juce::AudioBuffer<float>* getRoutedOutputBuffer() const { return nullptr; }
    virtual float getOutputTargetGain (int64_t /*targetId*/) const { return 1.0f; }

    virtual void setState (const juce::var& state) = 0;
    virtual void applyPendingState() {}
    virtual juce::var getState() const = 0;
};
