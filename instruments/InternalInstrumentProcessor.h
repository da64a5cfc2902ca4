#pragma once

// The interface every built-in instrument engine implements. An engine track
// holds at most one; the message thread creates, prepares and configures it
// (JSON state), the rendering thread renders it once per block. Header-only so
// the engine can hold instruments without linking the instrument layer.

#include "realtime/ModulatorEngine.h"
#include "instruments/InstrumentEqSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Targets hand out the engine's ModulationRamp; it stays inactive unless the
// engine side fills it, and engines then use their live values.
struct ModulationTarget
{
    juce::String id;
    float* value = nullptr; // live value that modulation overwrites
    float minimum = 0.0f;
    float maximum = 1.0f;
    ModulationRamp* ramp = nullptr;
    int mapping = 0; // 0 linear, 1 logarithmic

    // The value a normalised modulation value v (0..1) stands for.
    float mapNormalised (float v) const noexcept
    {
        if (mapping == 1 && minimum > 0.0f && minimum < maximum)
            return minimum * std::exp (std::log (maximum / minimum) * v);
        return minimum + (maximum - minimum) * v;
    }
};

class InternalInstrumentProcessor
{
public:
    static constexpr int maxModulationTargets = 256;

    // Set by the engine; called by an engine whose state carries output routing
    // after a setState has published new routing.
    std::function<void()> onRoutingChanged;

    InternalInstrumentProcessor() : aliveFlag (std::make_shared<std::atomic<bool>> (true)), instanceSerial (nextSerial())
    {
        std::fill (std::begin (displayValues), std::end (displayValues), -1.0f);
    }

    // Destroyed on the message thread only, after the instrument has left its
    // track under the engine lock. Holders of the alive flag see false from here on.
    virtual ~InternalInstrumentProcessor() { aliveFlag->store (false); }

    InternalInstrumentProcessor (const InternalInstrumentProcessor&) = delete;
    InternalInstrumentProcessor& operator= (const InternalInstrumentProcessor&) = delete;

    virtual void prepare (double sampleRate, int maximumBlockSize) = 0;
    virtual void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) = 0;
    virtual void reset() = 0;
    virtual void allNotesOff() { reset(); }
    virtual void setNonRealtime (bool /*offline*/) {}
    virtual bool usesModulatorInput() { return false; }
    virtual void setModulatorInput (const juce::AudioBuffer<float>* /*source*/) {}
    virtual bool playsWithoutNotes() { return false; }
    virtual void setState (const juce::var& state) = 0;
    virtual juce::var getState() = 0;
    virtual juce::var getVisualState (const juce::var& /*current*/) { return getState(); }

    virtual void syncParameters()
    {
        for (auto& pair : boundPairs)
            *pair.live = *pair.base;
        for (auto& pair : sharedBoundPairs)
            *pair.live = pair.base->load (std::memory_order_relaxed);
    }

    virtual void startPreviewNote() {}
    virtual void previewNoteOn (int /*note*/) {}
    virtual void previewNoteOff (int /*note*/) {}
    virtual bool consumeStateChanged() { return false; }

    virtual const std::vector<ModulationTarget>& getModulationTargets() const { return targets; }

    virtual void beginModulationBlock()
    {
        std::fill (std::begin (currentBlockFlags), std::end (currentBlockFlags), false);
    }

    virtual int setModulationValue (const juce::String& id, float value)
    {
        const auto index = findModulationTarget (id);
        if (index >= 0)
        {
            currentBlockFlags[index] = true;
            displayValues[index] = juce::jlimit (0.0f, 1.0f, value);
        }
        return index;
    }

    virtual void endModulationBlock()
    {
        for (int i = 0; i < maxModulationTargets; ++i)
        {
            if (previousBlockFlags[i] && !currentBlockFlags[i])
                displayValues[i] = -1.0f;
            previousBlockFlags[i] = currentBlockFlags[i];
        }
    }

    virtual void clearModulation()
    {
        std::fill (std::begin (displayValues), std::end (displayValues), -1.0f);
        std::fill (std::begin (currentBlockFlags), std::end (currentBlockFlags), false);
        std::fill (std::begin (previousBlockFlags), std::end (previousBlockFlags), false);
    }

    virtual float getModulationValue (const juce::String& id)
    {
        const auto index = findModulationTarget (id);
        return index >= 0 ? displayValues[index] : -1.0f;
    }

    virtual int getNumOutputGroups() { return 0; }
    virtual juce::AudioBuffer<float>* getOutputGroup (int /*group*/) { return nullptr; }

    virtual const std::vector<juce::int64>& getOutputTargets (int /*group*/)
    {
        static const std::vector<juce::int64> none;
        return none;
    }

    virtual int copyOutputTargets (int group, juce::int64* destination, int maximum)
    {
        if (destination == nullptr || maximum < 1)
            return 0;
        const auto& list = getOutputTargets (group);
        const auto n = std::min (maximum, (int)list.size());
        std::copy_n (list.begin(), n, destination);
        return n;
    }

    // The file of a sample set the instrument needs and did not find; empty
    // when nothing is missing. Message thread.
    virtual juce::String getMissingSampleSet() { return {}; }

    virtual bool isDefaultOutputTarget (juce::int64 /*id*/) { return false; }
    virtual bool hasOutputGroups() { return false; }
    virtual bool getMasterEq (InstrumentEqSettings& /*out*/) { return false; }
    virtual bool setMasterEq (const InstrumentEqSettings& /*settings*/) { return false; }
    virtual bool getGroupEq (int /*group*/, InstrumentEqSettings& /*out*/) { return false; }
    virtual bool setGroupEq (int /*group*/, const InstrumentEqSettings& /*settings*/) { return false; }
    virtual juce::String getName() = 0;

    int findModulationTarget (const juce::String& id) const
    {
        const auto& table = getModulationTargets();
        const auto n = std::min ((int)table.size(), maxModulationTargets);
        for (int i = 0; i < n; ++i)
            if (table[(size_t)i].id == id)
                return i;
        return -1;
    }

    // The first target with exactly this id, or null.
    const ModulationTarget* findModulationTargetEntry (const juce::String& id) const
    {
        const int index = findModulationTarget (id);
        return index >= 0 ? &getModulationTargets()[(size_t)index] : nullptr;
    }

    std::shared_ptr<std::atomic<bool>> getAliveFlag() const { return aliveFlag; }
    std::uint64_t getInstanceSerial() const noexcept { return instanceSerial; }

protected:
    // Registration runs in derived constructors only; the table never changes
    // afterwards, so both threads read it without a lock.
    ModulationRamp& addModulationTarget (const juce::String& id, float* value, float minimum, float maximum,
                                         int mapping = 0)
    {
        if ((int)targets.size() >= maxModulationTargets)
            return spareRamp;
        auto& ramp = ramps.emplace_back();
        targets.push_back ({id, value, minimum, maximum, &ramp, mapping});
        return ramp;
    }

    ModulationRamp& addBoundModulationTarget (const juce::String& id, float* base, float* live, float minimum,
                                              float maximum, int mapping = 0)
    {
        *live = *base;
        boundPairs.push_back ({base, live});
        return addModulationTarget (id, live, minimum, maximum, mapping);
    }

    // A stored value and its live copy that each block start copies, with no
    // modulation target of its own. Derived constructors only, like the targets.
    void addBoundValue (float* base, float* live)
    {
        *live = *base;
        boundPairs.push_back ({base, live});
    }

    // A base the message thread writes while the engine renders: the block
    // start takes it with a relaxed load (each value stands alone; nothing
    // else is published with it). The engine owns both values for its life;
    // the live one is the rendering thread's only.
    ModulationRamp& addBoundModulationTarget (const juce::String& id, std::atomic<float>* base, float* live,
                                              float minimum, float maximum, int mapping = 0)
    {
        *live = base->load (std::memory_order_relaxed);
        sharedBoundPairs.push_back ({base, live});
        return addModulationTarget (id, live, minimum, maximum, mapping);
    }

    float displayValues[maxModulationTargets];
    bool currentBlockFlags[maxModulationTargets] {};
    bool previousBlockFlags[maxModulationTargets] {};

private:
    struct BoundPair
    {
        float* base;
        float* live;
    };

    static std::uint64_t nextSerial() noexcept
    {
        static std::atomic<std::uint64_t> counter {1};
        return counter.fetch_add (1);
    }

    struct SharedBoundPair
    {
        std::atomic<float>* base;
        float* live;
    };

    std::vector<BoundPair> boundPairs;
    std::vector<SharedBoundPair> sharedBoundPairs;
    std::vector<ModulationTarget> targets;
    std::deque<ModulationRamp> ramps; // never relocates, so handed-out references stay valid
    ModulationRamp spareRamp;
    std::shared_ptr<std::atomic<bool>> aliveFlag;
    std::uint64_t instanceSerial;
};
