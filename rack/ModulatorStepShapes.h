#pragma once

// The step-sequencer modulator's shared shapes: the twelve step shapes, the
// column geometry of a bar row and the bar painter that the step editor and
// the strip's slot buttons draw with. Plain functions, message thread for the
// painter (it reads the theme), any thread for the rest.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad::Rack
{
int stepShapeCount();
juce::String stepShapeName (int index);
// Writes shape `index` into the first min(count, 32) values; the rest stay.
void applyStepShape (int index, float* values, int count);

int stepIndexAt (juce::Rectangle<float> area, float x, int count);
float stepValueAt (juce::Rectangle<float> area, float y);
juce::Rectangle<float> stepBarBounds (juce::Rectangle<float> area, int index, int count, float gap);

struct StepBarStyle
{
    bool bipolar = false;
    float gap = 1.0f;
    int highlightIndex = -1;
    bool showColumns = false;
};
void paintStepBars (juce::Graphics& g, juce::Rectangle<float> area, const float* values, int count,
                   const StepBarStyle& options);
} // namespace Virodad::Rack
