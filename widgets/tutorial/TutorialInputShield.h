#pragma once

// A transparent layer over the whole window while a lesson runs: it takes
// every click and key, lets only what `passesThrough` names reach the
// window, stops the lesson on Escape and flashes to point at the spared
// area (the control bar) when clicked.
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
class TutorialInputShield : public juce::Component, public UiClockedTimer
{
public:
    TutorialInputShield();
    ~TutorialInputShield() override;

    std::function<void()> onEscape;
    std::function<juce::Rectangle<int>()> sparedAreaProvider;
    std::function<bool (juce::Point<int>)> passesThrough;

    float getFlashAlpha() const noexcept { return flashAlpha; }

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;
    void timerCallback() override;

private:
    void flash();

    float flashAlpha = 0.0f;
};
} // namespace Virodad
