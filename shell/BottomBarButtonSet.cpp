#include "shell/BottomBarButtonSet.h"

namespace Virodad
{
namespace
{
void place (juce::Button& button, const std::optional<juce::Rectangle<int>>& where)
{
    if (!where.has_value())
    {
        button.setVisible (false);
        return;
    }
    button.setBounds (*where);
    button.toFront (false);
    button.setVisible (true);
}
} // namespace

BottomBarButtonSet::BottomBarButtonSet()
{
    openInWindow.setTooltip (juce::translate ("Open in window"));
    openInWindow.setComponentID ("openInWindow");
    contentSidePanel.setTooltip (juce::translate ("Show or hide the side panel"));
    trackTypeFilter.setTooltip (juce::translate ("Filter visible track types"));
    rackBypassAll.setButtonText ("FX");
    rackBypassAll.setTooltip (juce::translate ("Bypass all effects on this track"));
    rackBypassAll.setClickingTogglesState (true);
}

void BottomBarButtonSet::addTo (juce::Component& parent)
{
    for (auto* button : std::initializer_list<juce::Button*>{&openInWindow, &contentSidePanel, &trackTypeFilter,
                                                             &rackBypassAll})
        parent.addChildComponent (*button);
}

void BottomBarButtonSet::apply (const BottomBarButtonPlaces& places)
{
    place (openInWindow, places.openInWindow);
    place (contentSidePanel, places.contentSidePanel);
    place (trackTypeFilter, places.trackTypeFilter);
    place (rackBypassAll, places.rackBypassAll);
}

void BottomBarButtonSet::placeRackBypassAll (const std::optional<juce::Rectangle<int>>& where)
{
    place (rackBypassAll, where);
}
} // namespace Virodad
