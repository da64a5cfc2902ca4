#pragma once

#include "widgets/CommandShortcuts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace Virodad
{
// The application's tooltip window: no tip over a slider being dragged or
// within 800 ms of a wheel turn anywhere in the window. Its pointer poll
// rests once the pointer has been still for longer than the tip takes to
// appear; any pointer event wakes it.
class TooltipProvider : public juce::TooltipWindow
{
public:
    explicit TooltipProvider (juce::Component* parent, int delayMs = 700);
    ~TooltipProvider() override;

    std::function<bool (juce::Component&, juce::String& tip)> customTip;

    juce::String getTipFor (juce::Component&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMove (const juce::MouseEvent&) override { wake(); }
    void mouseDrag (const juce::MouseEvent&) override { wake(); }
    void mouseUp (const juce::MouseEvent&) override { wake(); }
    void mouseExit (const juce::MouseEvent&) override { wake(); }

    // Whether the window's pointer poll runs.
    bool isPolling() const;

    static constexpr juce::uint32 wheelQuietMs = 800;
    // How long after the tip's delay a still pointer keeps the poll running.
    static constexpr int restAfterMs = 500;

private:
    // The framework's poll (a private base of the tip window).
    juce::Timer& poll() { return (juce::Timer&)*this; }
    const juce::Timer& poll() const { return (const juce::Timer&)*this; }
    void wake();

    struct RestTimer : juce::Timer
    {
        explicit RestTimer (TooltipProvider& p) : provider (p) {}
        void timerCallback() override;
        TooltipProvider& provider;
    };

    juce::Component* watched;
    std::atomic<juce::uint32> lastWheelMs{0};
    int delayMs;
    int pollIntervalMs = 0;
    RestTimer rest{*this};
};
} // namespace Virodad
