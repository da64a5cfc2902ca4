#pragma once

// The arpeggiator's settings panel shown beside the piano roll: pattern,
// rate, octaves and gate, with Apply and Close. Every change reports the
// whole settings. Message thread.

#include "editors/beats/Arpeggiator.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"

#include <functional>

namespace Virodad
{
class ArpeggiatorPanel : public juce::Component
{
public:
    ArpeggiatorPanel();

    ArpParams getParams() const;
    void setParams (const ArpParams& params);

    std::function<void (const ArpParams&)> onParamsChanged;
    std::function<void()> onApply;
    std::function<void()> onClose;

    juce::ComboBox& getPatternBox() noexcept { return pattern; }
    juce::Button& getApplyButton() noexcept { return apply; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void changed();

    juce::Label title{{}, "Arpeggiator"};
    juce::Label patternLabel{{}, "Pattern"}, rateLabel{{}, "Rate"}, octavesLabel{{}, "Octaves"},
        gateLabel{{}, "Gate"};
    ThemedControls::ComboBox pattern, rate, octaves;
    juce::Slider gate{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    ThemedControls::Button apply{"Apply"}, close{"Close"};
};
} // namespace Virodad
