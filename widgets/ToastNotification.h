#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A short message at the bottom of its parent that fades out by itself;
// a new message replaces the one showing.
class ToastNotification final : public juce::Component, private juce::Timer
{
public:
    static constexpr int showMs = 4000;

    ToastNotification();

    void show (const juce::String& message);
    const juce::String& getMessage() const noexcept { return message; }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    void placeInParent();

    juce::String message;
};
