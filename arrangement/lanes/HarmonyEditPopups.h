#pragma once

// The call-outs that edit one chord or one scale change of the harmony lane:
// choosers for root and quality (or scale) and, for chords, the bass; the
// working copy leaves only through Apply, and Delete asks for the item's
// removal. Message thread.

#include "arrangement/lanes/HarmonyLaneNaming.h"
#include "widgets/WheelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad::HarmonyEditors
{
class ChordEditPopup : public juce::Component
{
public:
    ChordEditPopup (const HarmonyChordEvent& chord, const HarmonyLaneNaming& naming, bool existing);
    ~ChordEditPopup() override;

    std::function<void (const HarmonyChordEvent&)> onApply;
    std::function<void()> onDelete;

    WheelComboBox rootBox, qualityBox, bassBox;
    juce::Label rootLabel{{}, "Root:"}, qualityLabel{{}, "Quality:"}, bassLabel{{}, "Bass:"}, symbolLabel;
    juce::TextButton applyButton{"Apply"}, deleteButton{"Delete"};
    const HarmonyChordEvent& getWorkingChord() const noexcept { return working; }

    void resized() override;

private:
    void readControls();
    HarmonyChordEvent working;
    HarmonyLaneNaming naming;
    std::vector<std::pair<juce::String, juce::String>> qualities;
};

class ScaleEditPopup : public juce::Component
{
public:
    ScaleEditPopup (const HarmonyScaleEvent& scale, const HarmonyLaneNaming& naming, bool existing);
    ~ScaleEditPopup() override;

    std::function<void (const HarmonyScaleEvent&)> onApply;
    std::function<void()> onDelete;

    WheelComboBox rootBox, scaleBox;
    juce::Label rootLabel{{}, "Root:"}, scaleLabel{{}, "Scale:"}, nameLabel;
    juce::TextButton applyButton{"Apply"}, deleteButton{"Delete"};
    const HarmonyScaleEvent& getWorkingScale() const noexcept { return working; }

    void resized() override;

private:
    void readControls();
    HarmonyScaleEvent working;
    HarmonyLaneNaming naming;
    std::vector<std::pair<juce::String, juce::String>> rows;
};
} // namespace Virodad::HarmonyEditors
