#pragma once

#include "realtime/ModulatorEngine.h"
#include "realtime/PublishedPayload.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Lets the modulators drive the parameters of one hosted plug-in, which has
// no live floats of its own: one value slot per parameter, one modulation
// target "vst:<index>" per slot, and a published set of flags naming the
// parameters that currently have a route.
class VstModulationBridge
{
public:
    // Immutable once published.
    struct ActiveFlagSet
    {
        std::vector<uint8_t> flags; // non-zero: the parameter is a destination
        int32_t activeCount = 0;    // non-zero flags, counted when published
    };

    struct Target
    {
        juce::String id;              // "vst:" and the parameter index
        float* target = nullptr;      // the parameter's slot in `values`
        float minimum = 0.0f;
        float maximum = 1.0f;         // parameters are normalised
        ModulationRamp* ramp = nullptr;
        int32_t scale = 0;            // linear
    };

    static constexpr const char* targetPrefix = "vst:";

    VstModulationBridge() = default;
    ~VstModulationBridge();
    VstModulationBridge (const VstModulationBridge&) = delete;
    VstModulationBridge& operator= (const VstModulationBridge&) = delete;

    // Message thread. Both give `values` new storage, so every target pointer
    // moves and routes into this bridge must be rebuilt afterwards; the old
    // storage is retired (below), so routes of a published target table that
    // still point into it stay writable until the render has moved on.
    void bind (juce::AudioProcessor* pluginToBind);
    void unbind();

    // Message thread: frees expired retired storage; true while any remains.
    bool drainRetiredValues();

    // Message thread: open an edit of the flags, change it, publish it.
    void beginFlagEdit();
    void setFlag (int index, int value);
    void publishActiveFlags();
    void publishEmptyFlags (int count);

    // Render thread, flagged parameters only, nothing while unbound or no
    // flag is set: the slots take the plug-in's current (unmodulated) values,
    // and the plug-in takes the slots' values.
    void readBaseValues() noexcept;
    void applyValues() noexcept;

    // The bound plug-in, not owned. Hand-off: the message thread stores it
    // (release) only after `values` and the flags are in place and clears it
    // before taking them down; the render reads it (acquire) and touches
    // nothing while it is null.
    std::atomic<juce::AudioProcessor*> plugin{nullptr};

    std::vector<float> values; // one slot per parameter, in parameter order

    // Value storage replaced by bind or unbind. Retire rule: stamped with the
    // blocks-completed count and freed on the message thread (by a later bind,
    // unbind or drainRetiredValues) once `hasRetireExpired` holds; without a
    // provider only the 8 newest are kept, as for the published payloads.
    struct RetiredValues
    {
        std::vector<float> storage;
        uint64_t retiredAtBlock = 0;
    };
    static constexpr size_t undatedRetiredLimit = 8;
    std::vector<RetiredValues> retiredValues; // oldest first

    // Hand-off: published on the message thread, read by the render through
    // `readForAudio`. Retire rule: a replaced set is freed on the message
    // thread 2 completed blocks later (PublishedPayload).
    PublishedPayload<ActiveFlagSet> activeFlags;

    std::shared_ptr<ActiveFlagSet> editingFlags; // null while no edit is open
    std::function<uint64_t()> blocksCompletedProvider;
    std::vector<Target> targets; // one per parameter, in parameter order

    // False from the start of destruction; deferred callbacks that name the
    // bridge keep a copy and do nothing once it is false.
    std::shared_ptr<std::atomic<bool>> aliveToken = std::make_shared<std::atomic<bool>> (true);

private:
    // Moves `values` into the retired storage and leaves it empty.
    void retireValues();
};
