#pragma once

#include "widgets/SectionSwitches.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// An oscillator row's waveform bar: the icon and name of the waveform, arrows
// at both ends that step through the display order (also the wheel), a click
// in the middle asks for the picker. Message thread.
class WaveformSelectorBar : public Virodad::MutedVisualizerComponent, public juce::SettableTooltipClient
{
public:
    static constexpr int arrowZone = 22;

    std::function<void()> onChange;
    // A click in the middle zone, with its x; the owner opens its picker.
    std::function<void (const juce::MouseEvent&, int)> onBarClicked;

    // Moves to the next (+1) or previous (-1) allowed, not excluded id.
    void step (int direction);
    void setWaveform (int id);
    void setShape (float shape);
    int getWaveform() const noexcept { return waveformId; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paintContent (juce::Graphics&) override;

    int waveformId = 2;
    float shape = 0.5f;
    int hoveredZone = -1; // 0 left, 1 centre, 2 right
    bool accentStyle = false;
    std::vector<int> allowedIds, excludedIds;

private:
    int zoneAt (float x) const;
};
