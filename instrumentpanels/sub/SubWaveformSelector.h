#pragma once

#include "widgets/WaveformPickerPopup.h"
#include "widgets/SectionSwitches.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The Sub's five waveforms: names, icons, the bar that shows and steps them
// and the grid that picks one in a call-out box. Message thread.
juce::String subWaveformName (int index);
void buildSubWaveformIcon (juce::Path& path, int index, juce::Rectangle<float> area);

class SubWaveformSelectorBar : public Virodad::MutedVisualizerComponent
{
public:
    static constexpr int zoneWidth = 22;

    std::function<void()> onChange, onOpenPicker;

    void stepNext() { stepTo ((waveform + 1) % 5); }
    void stepPrevious() { stepTo ((waveform + 4) % 5); }
    // Shows an index without calling onChange.
    void setWaveform (int index);
    int getWaveform() const noexcept { return waveform; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paintContent (juce::Graphics&) override;

    int hoveredZone = -1;

private:
    void stepTo (int index);
    int zoneAt (float x) const;
    int waveform = 0;
};

class SubWaveformPickerPopup : public juce::Component
{
public:
    static constexpr int cellWidth = 72, cellHeight = 52;

    SubWaveformPickerPopup() { setSize (216, 104); }

    std::function<void (int)> onPick;
    int selected = 0, hoveredCell = -1;

    int cellAt (juce::Point<float> p) const;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};

// The Sub's picker shares the synth picker's call-out look.
using SubWaveformCallOutLF = WaveformCallOutLook;
