#pragma once

#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's one-line message bubble at its bottom right: held at full
// opacity for about five seconds, then faded out; a new message replaces the
// one showing and starts its own time.
class ToastNotification final : public juce::Component, private Virodad::UiClockedTimer
{
public:
    static constexpr int holdTicksOnShow = 150;
    static constexpr int ticksPerSecond = 30;
    static constexpr int edgeGap = 18;

    ToastNotification();
    ~ToastNotification() override;

    void show (const juce::String& text);
    // Follows the parent's size; the timing goes on.
    void layoutInParent();
    const juce::String& getMessage() const noexcept { return message; }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    juce::String message;
    int holdTicks = 0;
    float alpha = 1.0f;
};
