#pragma once

// The turning arc of the progress overlay: one turn a second, repainted 30
// times a second on the frame clock while it shows. Message thread.

#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LoadingSpinner final : public juce::Component, private Virodad::UiClockedTimer
{
public:
    LoadingSpinner();
    ~LoadingSpinner() override;

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override { visibilityChanged(); }

    // The arc's start angle at a millisecond clock reading.
    static float startAngleAt (juce::uint32 milliseconds) noexcept;
    static constexpr float arcLength = 4.3982296f; // 0.7 of a turn

private:
    void timerCallback() override { repaint(); }
};
