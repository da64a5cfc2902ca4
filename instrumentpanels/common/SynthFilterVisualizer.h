#pragma once

#include "widgets/SectionSwitches.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

// A filter's response across the plot, 20 Hz to 20 kHz on a log axis (+12 dB at
// the top, -36 dB at the bottom, clamped into the plot), filled down to its
// bottom with the accent's fade and stroked with its glow.
void paintFilterResponseCurve (juce::Graphics& g, juce::Rectangle<float> plot,
                               const std::function<float (float frequency)>& levelAt, float strokeWidth);

// The filter display of the instrument panels: the magnitude response of a
// resonant low-pass, band-pass, high-pass or notch filter from 20 Hz to
// 20 kHz (+12 dB at the top, -36 dB at the bottom), with an optional extra
// gain curve and a section title that may switch the filter out. The owner
// writes the values and repaints when one changed. Message thread.
class SynthFilterVisualizer : public Virodad::MutedVisualizerComponent, public juce::SettableTooltipClient
{
public:
    enum Mode
    {
        lowPass = 0,
        bandPass = 1,
        highPass = 2,
        notch = 3
    };

    // Sets the values; repaints only when one changed.
    void setValues (float cutoff, float resonance, int mode);

    // The response in dB at a frequency, overlay included.
    float levelAt (float frequency) const;
    float overlayAt (float frequency) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintContent (juce::Graphics&) override;
    juce::String getTooltip() override;

    float cutoff = 1000.0f, resonance = 0.0f;
    int mode = lowPass;
    Virodad::SectionTitleLabel::Style title{this};
    std::vector<std::pair<float, float>> overlay; // (Hz, dB), ascending frequency
};
