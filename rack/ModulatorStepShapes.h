#pragma once

// The step-sequencer modulator's shared shapes: the twelve step presets, the
// column geometry of a bar row and the bar painter that the step editor and
// the strip's slot buttons draw with. Plain functions, message thread for the
// painter (it reads the theme), any thread for the rest.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad::Rack
{
int stepPresetCount();
juce::String stepPresetName (int index);
// Writes preset `index` into the first min(count, 32) values; the rest stay.
void applyStepPreset (int index, float* values, int count);

int stepIndexAtX (juce::Rectangle<float> area, float x, int count);
float stepValueAtY (juce::Rectangle<float> area, float y);
juce::Rectangle<float> stepColumnBounds (juce::Rectangle<float> area, int index, int count, float gap);

struct StepBarOptions
{
    bool bipolar = false;
    float gap = 1.0f;
    bool columnBackgrounds = false;
    int currentStep = -1;
};
void drawStepBars (juce::Graphics& g, juce::Rectangle<float> area, const float* values, int count,
                   const StepBarOptions& options);
} // namespace Virodad::Rack
