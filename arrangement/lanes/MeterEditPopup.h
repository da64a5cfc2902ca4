#pragma once

// The call-out that edits one time-signature change: numerator and
// denominator choosers, its colour and OK. Message thread.

#include "widgets/ColourSwatch.h"
#include "widgets/TutorialAnchorProvider.h"
#include "widgets/WheelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MeterEditPopup : public juce::Component, public Virodad::TutorialAnchorProvider
{
public:
    MeterEditPopup (int numerator, int denominator, juce::uint32 colour);
    ~MeterEditPopup() override;

    std::function<void (int numerator, int denominator, juce::uint32 colour)> onApply;

    Virodad::WheelComboBox numeratorBox, denominatorBox;
    juce::Label meterLabel{{}, "Meter:"}, slashLabel{{}, "/"}, colourLabel{{}, "Color:"};
    Virodad::Swatch swatch;
    juce::TextButton okButton{"OK"};

    // Closes this popup and opens the colour picker at the swatch; a choice
    // applies the meter with that colour at once.
    void openColorChooser();

    void resized() override;
    bool findTutorialAnchor (const juce::String& name, juce::Component*& component, juce::Rectangle<int>& bounds) override;

private:
    juce::uint32 colour;
};
