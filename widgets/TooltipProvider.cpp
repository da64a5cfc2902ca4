#include "widgets/TooltipProvider.h"

namespace Virodad
{
TooltipProvider::TooltipProvider (juce::Component* parent, int delayMs)
    : juce::TooltipWindow (parent, delayMs), watched (parent)
{
    if (watched != nullptr)
        watched->addMouseListener (this, true);
}

TooltipProvider::~TooltipProvider()
{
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
}
} // namespace Virodad
