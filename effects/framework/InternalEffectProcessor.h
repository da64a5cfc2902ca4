#pragma once

#include "effects/framework/MeterReadings.h"
#include "effects/framework/ModulatableParameter.h"
#include "effects/framework/TransportInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// A built-in audio effect as an effect slot drives it.
//
// Threads: construction, setState, getState and destruction on the message
// thread; prepareToPlay and reset never while a block of this processor runs;
// applyPendingState, the setters of a block and processBlock on the audio
// thread (or a render worker), which never blocks, allocates or locks.
//
// Hand-over: a processor that keeps pending fields writes them in setState
// and then stores true into pendingStateDirty (release); applyPendingState
// exchanges it for false (acquire) before it copies the fields into the live
// values. Nothing is retired: the pending fields live as long as the processor.
class InternalEffectProcessor
{
public:
    InternalEffectProcessor();
    virtual ~InternalEffectProcessor();

    InternalEffectProcessor (const InternalEffectProcessor&) = delete;
    InternalEffectProcessor& operator= (const InternalEffectProcessor&) = delete;

    virtual void prepareToPlay (double sampleRate, int maximumBlockSize) = 0;
    virtual void processBlock (juce::AudioBuffer<float>& buffer) = 0;
    virtual void reset() = 0;
    virtual void setTempo (double bpm);
    virtual void setTransportInfo (const TransportInfo& info);
    virtual double getTempo() const;
    virtual void setNonRealtime (bool isNonRealtime);
    virtual int getLatencySamples() const;
    virtual bool producesSoundWithoutInput() const;
    virtual bool acceptsSidechain() const;
    // Valid for the next processBlock only.
    virtual void setSidechainBuffer (const juce::AudioBuffer<float>* sidechain);
    // The slot's copy of its unprocessed input; passed only while the slot's
    // mix is strictly between 0 and 1, valid for the next processBlock only.
    // The slot's own scratch buffer: an effect whose wet path shifts phase
    // (the multiband crossover) may filter it in place the same way.
    virtual void setDryInputBuffer (const juce::AudioBuffer<float>* dryInput);
    // Writes at most maxCount ids; returns the number written.
    virtual int getOutputTargets (int64_t* targetIds, int maxCount) const;
    virtual const juce::AudioBuffer<float>* getRoutedOutputBuffer() const;
    virtual float getOutputTargetGain (int64_t targetId) const;
    virtual void setState (const juce::var& state) = 0;
    virtual void applyPendingState();
    virtual juce::var getState() const = 0;
    virtual DynamicsMeterReading getDynamicsMeter() const;
    virtual GateMeterReading getGateMeter() const;
    virtual TunerReading getTunerReading() const;
    virtual bool hasSpectrum() const;
    // Copies 96 bins; true when a fresh analyser frame was copied.
    virtual bool copySpectrum (float* bins96);
    virtual double getSampleRate() const;
    virtual float getCurrentGain() const;
    virtual const std::vector<ModulatableParameter>& getModulatableParameters() const;

    // Registers a parameter; the call order fixes its index. Past 256 entries
    // nothing changes and the spare ramp comes back (the engine never fills it).
    ParameterRamp* addModulatableParameter (const juce::String& id, float* value, float minimum, float maximum,
                                            int32_t flags = ModulatableParameter::linear);

    // Raised by the effect chain repository; called on the message thread when
    // the set of output targets changes.
    std::function<void()> onRoutingChanged;
    // True after construction so that the first applyPendingState takes the initial values.
    std::atomic<bool> pendingStateDirty{true};
    std::vector<ModulatableParameter> modulatableParameters;
    std::deque<ParameterRamp> parameterRamps; // a deque: ramp addresses stay valid
    ParameterRamp spareRamp;
    // Normalised value that automation wrote this block, -1 when not automated.
    ModulationValueTable modulationValues;
    ParameterBitSet modulatedNow;
    ParameterBitSet modulatedLastBlock;
    // Editors keep a copy and test it before touching the processor; the
    // destructor stores false.
    std::shared_ptr<std::atomic<bool>> aliveToken;
};
