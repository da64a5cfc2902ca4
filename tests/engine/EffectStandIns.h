#pragma once

#include <functional>

#include "effects/framework/InternalEffectProcessor.h"
#include "support/QuietProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <stdexcept>

namespace VirodadTest
{
// Passes its input on and sends a copy of it to one track at half level.
class SendingEffect : public InternalEffectProcessor
{
public:
    explicit SendingEffect (int64_t to) : target (to) {}
    void prepareToPlay (double, int block) override { send.setSize (2, block); }
    void processBlock (juce::AudioBuffer<float>& buffer) override
    {
        send.setSize (2, buffer.getNumSamples(), false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            send.copyFrom (ch, 0, buffer, std::min (ch, buffer.getNumChannels() - 1), 0, buffer.getNumSamples());
    }
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }
    int getOutputTargets (int64_t* ids, int maximum) const override
    {
        if (ids != nullptr && maximum > 0)
            ids[0] = target;
        return 1;
    }
    const juce::AudioBuffer<float>* getRoutedOutputBuffer() const override { return &send; }
    float getOutputTargetGain (int64_t id) const override { return id == target ? 0.5f : 0.0f; }

    int64_t target;
    juce::AudioBuffer<float> send;
};

// A built-in effect that multiplies every sample by `gain`.
class GainEffect : public InternalEffectProcessor
{
public:
    explicit GainEffect (float g = 1.0f) : gain (g) {}

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer) override
    {
        ++calls;
        buffer.applyGain (gain);
    }
    void reset() override {}
    void setDryInputBuffer (const juce::AudioBuffer<float>* dry) override { dryGiven = dry; }
    int getLatencySamples() const override { return latency; }
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }

    float gain = 1.0f;
    int latency = 0; // reported only; the signal is not delayed
    int calls = 0;
    const juce::AudioBuffer<float>* dryGiven = nullptr;
};

// A built-in effect that delays every channel by N samples and reports it.
class DelayEffect : public InternalEffectProcessor
{
public:
    explicit DelayEffect (int samples) : delay (samples) {}

    // A fresh line is not cleared by the allocator and a same-size one keeps
    // what it held: either would sound before the delay has passed.
    void prepareToPlay (double, int) override
    {
        line.setSize (2, delay + 1);
        line.clear();
        writePos = 0;
    }
    void processBlock (juce::AudioBuffer<float>& buffer) override
    {
        const int n = line.getNumSamples();
        for (int c = 0; c < std::min (2, buffer.getNumChannels()); ++c)
        {
            int w = writePos;
            auto* io = buffer.getWritePointer (c);
            auto* l = line.getWritePointer (c);
            for (int s = 0; s < buffer.getNumSamples(); ++s)
            {
                l[w] = io[s];
                io[s] = l[(w + n - delay) % n];
                w = (w + 1) % n;
            }
        }
        writePos = (writePos + buffer.getNumSamples()) % n;
    }
    void reset() override { line.clear(); }
    int getLatencySamples() const override { return delay; }
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }

    int delay;
    juce::AudioBuffer<float> line{2, 1};
    int writePos = 0;
};

// A normalised parameter of a hosted stand-in, as a plug-in reports it.
class FakeHostedParameter : public juce::AudioPluginInstance::HostedParameter
{
public:
    FakeHostedParameter (juce::String parameterId, float initial) : id (std::move (parameterId)), value (initial) {}

    juce::String getParameterID() const override { return id; }
    float getValue() const override { return value; }
    void setValue (float v) override { value = v; }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int) const override { return id; }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }

private:
    juce::String id;
    float value;
};

// A hosted plug-in with settable buses and latency: multiplies its output
// channels by `gain`, counts its calls and remembers the width it was called with.
class FakePluginInstance : public QuietProcessor<juce::AudioPluginInstance>
{
public:
    using Buses = BusesProperties;

    explicit FakePluginInstance (const BusesProperties& buses = BusesProperties()
                                                                    .withInput ("Input",
                                                                                juce::AudioChannelSet::stereo())
                                                                    .withOutput ("Output",
                                                                                 juce::AudioChannelSet::stereo()))
        : QuietProcessor<juce::AudioPluginInstance> (buses), created (buses)
    {
    }

    // Like a real plug-in, it keeps to the channel sets it was made with: a
    // bus is either off or has its own set. `acceptsLayout` overrides that.
    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        if (acceptsLayout)
            return acceptsLayout (layout);
        auto matches = [] (const juce::Array<juce::AudioChannelSet>& sets, const juce::Array<BusProperties>& own)
        {
            for (int k = 0; k < sets.size(); ++k)
                if (k < own.size() && !sets[k].isDisabled() && sets[k] != own[k].defaultLayout)
                    return false;
            return true;
        };
        return matches (layout.inputBuses, created.inputLayouts) && matches (layout.outputBuses, created.outputLayouts);
    }

    const juce::String getName() const override { return name; }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Fake"; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++calls;
        channelsSeen = buffer.getNumChannels();
        if (throwOnProcess)
            throw std::runtime_error ("plug-in failure");
        if (buffer.getNumChannels() > getMainBusNumInputChannels() && getBusCount (true) > 1)
            lastKeyFirstSample = buffer.getSample (getMainBusNumInputChannels(), 0);
        for (int c = 0; c < std::min (buffer.getNumChannels(), getTotalNumOutputChannels()); ++c)
            buffer.applyGain (c, 0, buffer.getNumSamples(), gain);
        if (monoValue >= 0.0f)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (0), monoValue, buffer.getNumSamples());
    }

    void setLatency (int samples) { setLatencySamples (samples); }

    // Appends a parameter "p<index>", as a plug-in does that changes its parameter list.
    void addFakeParameter (float initial = 0.5f)
    {
        addHostedParameter (
            std::make_unique<FakeHostedParameter> ("p" + juce::String (getParameters().size()), initial));
    }

    void prepareToPlay (double, int block) override
    {
        ++prepares;
        preparedBlock = block;
    }
    void releaseResources() override { ++releases; }
    void reset() override { ++resets; }
    int prepares = 0, preparedBlock = 0, releases = 0, resets = 0;

    std::function<bool (const BusesLayout&)> acceptsLayout;
    juce::String name{"Fake"};
    BusesProperties created;
    float gain = 1.0f;
    float monoValue = -1.0f; // >= 0: channel 0 is filled with it
    bool throwOnProcess = false;
    int calls = 0;
    int channelsSeen = 0;
    float lastKeyFirstSample = 0.0f; // first sample of the first key channel
};
} // namespace VirodadTest
