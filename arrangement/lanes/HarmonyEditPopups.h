/*
 * Declares two popups of the same build: public controls, a private working event and two
 * callbacks for the owner to set. Changes in the boxes reach the working event through
 * readControls and come back into view through refresh.
 */
#pragma once

// The call-outs that edit one chord or one scale change of the harmony lane:
// choosers, a circle of fifths and a keyboard that shows the result. The
// working copy leaves only through Apply; Delete asks for the item's removal.
// Message thread.

#include "arrangement/lanes/HarmonyKeyViews.h"
#include "store/HarmonyEvents.h"
#include "widgets/TutorialAnchorProvider.h"
#include "widgets/WheelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Virodad::HarmonyEditors
{
class ChordEditPopup : public juce::Component, public TutorialAnchorProvider
{
public:
    // An empty scaleInForce leaves the numeral blank and the circle without highlights; existing
    // decides whether Delete shows. The chord is copied, so the caller's event stays as it was.
    ChordEditPopup (const HarmonyChordEvent& chord, std::optional<HarmonyScaleEvent> scaleInForce, bool existing);
    ~ChordEditPopup() override;

    std::function<void (const HarmonyChordEvent&)> onApply;
    std::function<void()> onDelete;

    juce::Label rootLabel{{}, "Root:"}, qualityLabel{{}, "Quality:"}, inversionLabel{{}, "Inversion:"},
        bassLabel{{}, "Bass:"}, symbolLabel, numeralLabel;
    WheelComboBox rootBox, qualityBox, inversionBox, bassBox;
    MiniKeyboard keyboard;
    CircleOfFifths circle;
    juce::TextButton applyButton{"Apply"};
    juce::ImageButton deleteButton;
    const HarmonyChordEvent& getWorkingChord() const noexcept { return working; }

    // Needs working.qualityId set first and may lower working.inversion; call refresh afterwards
    // to show the result.
    void fillInversionChoices();
    // Takes over all four boxes at once and ends in refresh.
    void readControls();
    void refresh();

    void resized() override;
    bool findTutorialAnchor (const juce::String& name, juce::Component*& component, juce::Rectangle<int>& bounds) override;

private:
    void keyClicked (int pitchClass, bool minor);
    HarmonyChordEvent working;
    // Used only to derive the numeral and the circle's highlights; editing the chord never changes
    // it.
    std::optional<HarmonyScaleEvent> scale;
};

class ScaleEditPopup : public juce::Component, public TutorialAnchorProvider
{
public:
    ScaleEditPopup (const HarmonyScaleEvent& scale, bool existing);
    ~ScaleEditPopup() override;

    std::function<void (const HarmonyScaleEvent&)> onApply;
    std::function<void()> onDelete;

    juce::Label rootLabel{{}, "Root:"}, scaleLabel{{}, "Scale:"}, nameLabel;
    WheelComboBox rootBox, scaleBox;
    MiniKeyboard keyboard;
    CircleOfFifths circle;
    juce::TextButton applyButton{"Apply"};
    juce::ImageButton deleteButton;
    const HarmonyScaleEvent& getWorkingScale() const noexcept { return working; }

    void readControls();
    void refresh();

    void resized() override;
    bool findTutorialAnchor (const juce::String& name, juce::Component*& component, juce::Rectangle<int>& bounds) override;

private:
    void keyClicked (int pitchClass, bool minor);
    HarmonyScaleEvent working;
};
} // namespace Virodad::HarmonyEditors
