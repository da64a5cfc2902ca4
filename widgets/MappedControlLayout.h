#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How device panels lay out, label and read out their knobs. Message thread.
namespace MappedControlHelpers
{
// The label on top, a gap, the knob below inset at the sides.
void layoutLabelledKnob (const juce::Rectangle<int>& area, juce::Component& knob, juce::Component& label, int sideInset,
                         int labelHeight, int gap);
// The label on top, a gap, the control (at most size square) centred below it.
void layoutLabelledControlCentred (const juce::Rectangle<int>& area, juce::Component& control, juce::Component& label,
                                   int size, int labelHeight, int gap);
// Centred text that lets clicks through to the control beneath; a
// transparent colour keeps the label's own.
void styleLabel (juce::Label& label, const juce::String& text, juce::Colour colour, float fontHeight, bool bold);
void styleSmallLabel (juce::Label& label, const juce::String& text, juce::Colour colour, float fontHeight, bool bold);
// The value as a whole percentage of the slider's range, both ways.
void setPercentOfRangeReadout (juce::Slider& slider);
juce::String percentOfRangeText (const juce::Slider& slider, double value);
} // namespace MappedControlHelpers
