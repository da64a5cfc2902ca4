#pragma once

// The call-out that edits one time-signature change: numerator and
// denominator choosers and OK. Message thread.

#include "widgets/WheelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MeterEditPopup : public juce::Component
{
public:
    MeterEditPopup (int numerator, int denominator, juce::uint32 colour);
    ~MeterEditPopup() override;

    std::function<void (int numerator, int denominator, juce::uint32 colour)> onApply;

    Virodad::WheelComboBox numeratorBox, denominatorBox;
    juce::Label meterLabel{{}, "Meter:"}, slashLabel{{}, "/"};
    juce::TextButton okButton{"OK"};

    void resized() override;

private:
    juce::uint32 colour;
};
