#pragma once

#include "theme/ThemePalette.h"
#include "widgets/MappedKnob.h"

// The grey of pan knobs that sit among coloured knobs: a centre has no colour
// of its own. Colours only; the knob keeps its look-and-feel hook.
inline void applyNeutralPanKnobColours (MappedKnob& knob)
{
    const auto grey = juce::Colour (0xff33cc99).withSaturation (0.0f);
    knob.setColour (juce::Slider::rotarySliderFillColourId, grey);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, ThemePalette::instance().knob.arcBackground);
    knob.setColour (juce::Slider::thumbColourId, grey.brighter (0.2f));
}
