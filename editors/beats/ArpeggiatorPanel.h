#pragma once

// The arpeggiator popup of the piano roll: the note order or a factory
// rhythm pattern, rate, octaves, gate and velocity, with Apply and Cancel.
// Every change reports the whole settings; choosing a factory pattern loads
// its rate and gate and shows its mode and length. Message thread.

#include "editors/beats/Arpeggiator.h"
#include "widgets/MappedKnob.h"
#include "widgets/ThemedComboBox.h"

#include <functional>

namespace Virodad
{
class ArpeggiatorPanel : public juce::Component
{
public:
    ArpeggiatorPanel();

    ArpParams getParams() const { return params; }

    std::function<void (const ArpParams&)> onParamsChanged;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    juce::ComboBox& getPatternBox() noexcept { return patternBox; }
    juce::ComboBox& getRateBox() noexcept { return rateBox; }
    juce::ComboBox& getVelocityBox() noexcept { return velocityBox; }
    juce::Slider& getOctavesSlider() noexcept { return octavesKnob; }
    juce::Slider& getGateSlider() noexcept { return gateKnob; }
    juce::Label& getInfoLabel() noexcept { return infoLabel; }
    juce::Button& getApplyButton() noexcept { return applyButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void publishParams();
    void updatePresetInfo();
    bool presetChosen() const { return patternBox.getSelectedId() >= 7; }

    ArpParams params;
    juce::Label titleLabel{{}, "Arpeggiator"};
    juce::Label patternLabel{{}, "Pattern"}, rateLabel{{}, "Rate"}, octavesLabel{{}, "Octaves"},
        gateLabel{{}, "Gate"}, velocityLabel{{}, "Velocity"}, infoLabel;
    ThemedControls::ComboBox patternBox, rateBox, velocityBox;
    MappedKnob octavesKnob, gateKnob;
    juce::TextButton applyButton{"Apply"}, cancelButton{"Cancel"};
};
} // namespace Virodad
