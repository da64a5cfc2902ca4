#include "widgets/TooltipProvider.h"

namespace Virodad
{
TooltipProvider::TooltipProvider (juce::Component* parent, int delay)
    : juce::TooltipWindow (parent, delay), watched (parent), delayMs (delay)
{
    if (watched != nullptr)
        watched->addMouseListener (this, true);
    // The base starts its poll only where the pointer can hover.
    pollIntervalMs = poll().getTimerInterval();
    if (pollIntervalMs > 0)
        rest.startTimer (delayMs + restAfterMs);
}

TooltipProvider::~TooltipProvider()
{
    rest.stopTimer();
    if (watched != nullptr)
        watched->removeMouseListener (this);
}

juce::String TooltipProvider::getTipFor (juce::Component& c)
{
    if (customTip)
    {
        juce::String tip;
        if (customTip (c, tip))
            return tip;
    }
    if (auto* slider = dynamic_cast<juce::Slider*> (&c); slider != nullptr && slider->isMouseButtonDown())
        return {};
    const auto last = lastWheelMs.load();
    if (last != 0 && juce::Time::getMillisecondCounter() - last < wheelQuietMs)
        return {};
    return withShortcutForComponent (juce::TooltipWindow::getTipFor (c), c);
}

void TooltipProvider::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    lastWheelMs.exchange (juce::Time::getMillisecondCounter());
    hideTip();
    wake();
}

bool TooltipProvider::isPolling() const
{
    return poll().isTimerRunning();
}

// A still pointer changes no tip: once the tip had its time to appear, the
// poll waits for the next pointer event.
void TooltipProvider::wake()
{
    if (pollIntervalMs <= 0)
        return;
    if (!poll().isTimerRunning())
        poll().startTimer (pollIntervalMs);
    rest.startTimer (delayMs + restAfterMs);
}

void TooltipProvider::RestTimer::timerCallback()
{
    stopTimer();
    provider.poll().stopTimer();
}
} // namespace Virodad
