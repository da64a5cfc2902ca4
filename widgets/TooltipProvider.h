#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace Virodad
{
// The process-wide text of a command's shortcut, installed by the shell.
std::function<juce::String (const juce::String& commandId)>& shortcutTextProvider();

// " (Ctrl+S)" at the end of the tip's first line when the component carries
// the property "virodadCommandId" and its command has a shortcut.
juce::String decorateTipWithShortcut (const juce::Component& component, const juce::String& tip);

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
