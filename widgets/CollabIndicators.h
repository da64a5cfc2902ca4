#pragma once

#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The cloud status badge of the title bar. 0 hides it; 1 connected, 2
// syncing, 3 disconnected. Message thread.
class CloudStatusBadge : public juce::Component, public juce::SettableTooltipClient
{
public:
    CloudStatusBadge();
    // Also shows or hides the badge and sets its tooltip.
    void setStatus (int newStatus);
    int getStatus() const noexcept { return status; }
    static juce::String tooltipFor (int status);
    static juce::Colour dotColour (int status);

    void paint (juce::Graphics&) override;

private:
    int status = 0;
};

namespace VirodadCollab
{
// A red frame flashed over the window when a collaborator's lock refuses an
// edit; fades by 0.06 a tick at 60 Hz (17 ticks) and stops its clock at 0.
// Takes no clicks.
class CollabBlockFlash : public juce::Component, private Virodad::UiClockedTimer
{
public:
    static constexpr int tickHz = 60;

    CollabBlockFlash();
    ~CollabBlockFlash() override;

    void flash (float level = 1.0f);
    float getLevel() const noexcept { return level; }
    bool isFading() const noexcept { return isTimerRunning(); }
    void tick(); // one clock step, open for tests

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { tick(); }
    float level = 0.0f;
};

struct CollabToast
{
    juce::String text;
    juce::Colour colour;
    juce::uint32 postedAtMs = 0;
};

// Short notices stacked in the lower right corner, newest at the bottom; at
// most seven, each fading out after four seconds. Takes no clicks. Times come
// from `nowMs` so tests can set the clock.
class CollabToastStack : public juce::Component, private Virodad::UiClockedTimer
{
public:
    static constexpr int maxToasts = 7;
    static constexpr juce::uint32 lifetimeMs = 4000;

    CollabToastStack();
    ~CollabToastStack() override;

    std::function<juce::uint32()> nowMs = [] { return juce::Time::getMillisecondCounter(); };

    void push (const juce::String& text, juce::Colour colour);
    void tick(); // one clock step, open for tests
    const std::vector<CollabToast>& getToasts() const noexcept { return toasts; }
    bool isTicking() const noexcept { return isTimerRunning(); }

    // The alpha of a toast of that age in seconds.
    static float alphaForAge (float ageSeconds) noexcept;
    // The tops of the toasts drawn for a stack height, newest first.
    static std::vector<int> toastTops (int height, size_t count);

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { tick(); }
    std::vector<CollabToast> toasts;
};
} // namespace VirodadCollab
