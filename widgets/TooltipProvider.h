#pragma once

#include "widgets/CommandShortcuts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace Virodad
{
// The application's tooltip window: no tip over a slider being dragged or
// within 800 ms of a wheel turn anywhere in the window.
class TooltipProvider : public juce::TooltipWindow
{
public:
    explicit TooltipProvider (juce::Component* parent, int delayMs = 700);
    ~TooltipProvider() override;

    std::function<bool (juce::Component&, juce::String& tip)> customTip;

    juce::String getTipFor (juce::Component&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    static constexpr juce::uint32 wheelQuietMs = 800;

private:
    juce::Component* watched;
    std::atomic<juce::uint32> lastWheelMs{0};
};
} // namespace Virodad
