#pragma once

#include "widgets/SectionSwitches.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The syllables of the robot's selected phrase, the one being spoken
// highlighted, with its phonemes as a caption. Message thread.
class SyllableDisplayComponent : public juce::Component
{
public:
    // Repaints only when something differs.
    void setSyllables (const juce::StringArray& list, int index, const juce::String& text);
    const juce::StringArray& getSyllables() const noexcept { return syllables; }
    int getHighlighted() const noexcept { return highlighted; }
    // The highlighted entry after wrapping, or -1.
    int shownHighlight() const noexcept;
    void paint (juce::Graphics&) override;

private:
    juce::StringArray syllables;
    int highlighted = -1;
    juce::String caption;
};

// The robot's most recent 512 output samples, oldest on the left. The panel
// writes the ring and repaints. Message thread.
class RobotWaveformDisplay : public Virodad::MutedVisualizerComponent
{
public:
    std::array<float, 512> samples{};
    int writePosition = 0;
    void paintContent (juce::Graphics&) override;
};

// Shown while the pronouncing dictionary loads: a turning ring of dots.
// Its clock repaints only while it is visible. Message thread.
class LoadingSpinnerComponent : public juce::Component, public Virodad::UiClockedTimer
{
public:
    LoadingSpinnerComponent();
    ~LoadingSpinnerComponent() override;
    void timerCallback() override;
    void paint (juce::Graphics&) override;
};
