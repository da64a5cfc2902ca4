#include "widgets/TooltipProvider.h"

namespace Virodad
{
std::function<juce::String (const juce::String&)>& shortcutTextProvider()
{
    static std::function<juce::String (const juce::String&)> provider;
    return provider;
}

juce::String decorateTipWithShortcut (const juce::Component& component, const juce::String& tip)
{
    const auto& id = component.getProperties()["virodadCommandId"];
    if (id.isVoid() || !shortcutTextProvider())
        return tip;
    const auto shortcut = shortcutTextProvider() (id.toString());
    if (shortcut.isEmpty())
        return tip;
    const int lineEnd = tip.indexOfChar ('\n');
    if (lineEnd < 0)
        return tip + " (" + shortcut + ")";
    return tip.substring (0, lineEnd) + " (" + shortcut + ")" + tip.substring (lineEnd);
}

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
    return decorateTipWithShortcut (c, juce::TooltipWindow::getTipFor (c));
}

void TooltipProvider::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    lastWheelMs.exchange (juce::Time::getMillisecondCounter());
    hideTip();
}
} // namespace Virodad
