#pragma once

// One parameter of a hosted CLAP plug-in as JUCE sees it. Values set by the
// host wait as a pending change until the next processing call (or a
// main-thread flush) sends them; values the plug-in reports are stored and
// announced to JUCE's listeners later on the message thread.

#include "plugins/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace Virodad::Clap
{
class ClapPluginInstance;
class ClapEventList;

class ClapParameter final : public juce::HostedAudioProcessorParameter
{
public:
    ClapParameter (ClapPluginInstance& owner, clap_id id, uint32_t index);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    int getNumSteps() const override;
    bool isDiscrete() const override { return stepped; }
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override { return false; }
    bool isAutomatable() const override { return automatable && !readOnly; }
    bool isMetaParameter() const override { return bypass; }
    juce::String getParameterID() const override { return juce::String (id); }

    void refreshInfo();
    void refreshValue();

    float normalise (double plain) const noexcept;
    double denormalise (float normalised) const noexcept;

    clap_id getClapId() const noexcept { return id; }
    double getPlainValue() const noexcept { return value.load(); }
    bool isBypass() const noexcept { return bypass; }
    bool isVanished() const noexcept { return vanished; }
    bool isReadOnly() const noexcept { return readOnly; }
    double getMinimum() const noexcept { return minValue; }
    double getMaximum() const noexcept { return maxValue; }

    // Hand-off between setValue (any thread) and the processing or flushing
    // thread: pendingValue is written before pendingChange is set; the taker
    // exchanges pendingChange and then reads pendingValue.
    bool takePendingChange (double& plain) noexcept;
    void restorePendingChange() noexcept { pendingChange.store (true); }

    // Plug-in output: true when the value changed.
    bool applyPluginValue (double plain) noexcept;
    bool takeChangedByPlugin() noexcept { return changedByPlugin.exchange (false); }

private:
    ClapPluginInstance& instance;
    clap_id id;
    uint32_t index;
    juce::String name;
    double minValue = 0.0, maxValue = 1.0, defaultValue = 0.0;
    bool stepped = false, automatable = true, bypass = false, readOnly = false, vanished = false;
    std::atomic<double> value{0.0};
    std::atomic<double> pendingValue{0.0};
    std::atomic<bool> pendingChange{false};
    std::atomic<bool> changedByPlugin{false};
};

// Appends one value event per pending change. A change that does not fit is
// put back, so it goes with the next block instead of being lost.
void pushPendingParameterChanges (ClapPluginInstance& instance, ClapEventList& events) noexcept;
void applyPluginParameterValue (ClapPluginInstance& instance, clap_id id, double value) noexcept;
void notifyPluginParameterChanges (ClapPluginInstance& instance);
} // namespace Virodad::Clap
