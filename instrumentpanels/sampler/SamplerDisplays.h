#pragma once

#include "widgets/SectionSwitches.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The sampler panel's tuning ruler (-24..+24 semitones with the pitch-bend
// range around the transposition) and its velocity curve. Plain values that
// the panel writes; message thread.
class PitchTuneVisualizer : public Virodad::MutedVisualizerComponent
{
public:
    PitchTuneVisualizer();
    void paintContent (juce::Graphics&) override;

    float tune = 0.0f, bendRange = 2.0f;
    juce::Colour accentColour;
    juce::String caption;
};

class VelocityCurveVisualizer : public Virodad::MutedVisualizerComponent
{
public:
    VelocityCurveVisualizer();
    void paintContent (juce::Graphics&) override;
    // 0 linear, 1 squared, 2 square root; anything else is linear.
    static float curveAt (int curve, float velocity);

    int curve = 0;
    juce::Colour accentColour;
    juce::String caption;
};
