/*
 * Dresses the four bottom-bar buttons and puts them where a computed layout says. The constructor
 * gives them pictures and tooltips, addTo hands them to a parent still hidden, and apply then
 * shows, moves or hides them from a set of optional rectangles.
 */
#include "shell/BottomBarButtonSet.h"

#include "theme/ResourceImages.h"

namespace Virodad
{
namespace
{
// No rectangle means hidden, with the old bounds left as they were. A shown button is also raised
// above its siblings, and the false keeps it from taking keyboard focus.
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

void SidePanelToggleButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    if (getNormalImage().isValid())
    {
        juce::ImageButton::paintButton (g, over, down);
        return;
    }
    g.setColour (juce::Colours::white.withAlpha (down ? 1.0f : over ? 0.9f : 0.6f));
    g.setFont (14.0f);
    g.drawText (">", getLocalBounds(), juce::Justification::centred, false);
}

BottomBarButtonSet::BottomBarButtonSet()
{
    openInWindow.setTooltip (juce::translate ("Open in window"));
    openInWindow.setComponentID ("openInWindow");
    contentSidePanel.setTooltip (juce::translate ("Toggle Content side panel"));
    // Without the picture no image is set, so paintButton finds an invalid normal image and draws
    // the text sign instead.
    if (const auto panelImage = loadResourceImage ("panel_right.png"); panelImage.isValid())
    {
        const juce::Colour clear (0x00000000);
        contentSidePanel.setImages (false, true, true, panelImage, 0.6f, clear, panelImage, 0.9f, clear, panelImage,
                                    1.0f, juce::Colour (0x33ffffff));
    }
    trackTypeFilter.setTooltip (juce::translate ("Filter visible track types"));
    filterImage = loadResourceImage ("filter.png");
    // Must come after filterImage is loaded, since the call returns early while that image is
    // invalid.
    setTrackTypeFilterActive (false);
    rackBypassAll.setButtonText ("FX");
    rackBypassAll.setTooltip (juce::translate ("Bypass all effects on this track"));
    rackBypassAll.setClickingTogglesState (true);
}

void BottomBarButtonSet::addTo (juce::Component& parent)
{
    // addChildComponent leaves visibility alone, so the buttons stay unseen until place gives them
    // bounds.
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

void BottomBarButtonSet::setTrackTypeFilterActive (bool filtered)
{
    // The starting value -1 equals neither 0 nor 1, so the first call with a valid picture sets
    // the images. Later calls with the same state do nothing.
    if (!filterImage.isValid() || filterLookShown == (int) filtered)
        return;
    filterLookShown = (int) filtered;
    const float alpha = filtered ? 0.95f : 0.7f;
    const juce::Colour clear (0x00000000);
    trackTypeFilter.setImages (false, true, true, filterImage, alpha, clear, filterImage, 1.0f, clear, filterImage, 1.0f,
                               juce::Colour (0x33ffffff), 0.0f);
}

void BottomBarButtonSet::placeRackBypassAll (const std::optional<juce::Rectangle<int>>& where)
{
    place (rackBypassAll, where);
}
} // namespace Virodad
