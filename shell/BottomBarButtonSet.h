#pragma once

#include "shell/BottomBarButtons.h"
#include "widgets/GlyphButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// An image button that draws ">" when its picture is missing.
class SidePanelToggleButton : public juce::ImageButton
{
public:
    void paintButton (juce::Graphics& g, bool over, bool down) override;
};

// The four small buttons at the right end of the bottom panel's tab bar, as
// children of the shell: each hidden or shown where placeBottomBarButtons
// puts it. Message thread.
class BottomBarButtonSet
{
public:
    BottomBarButtonSet();

    void addTo (juce::Component& parent);
    void apply (const BottomBarButtonPlaces& places);
    // The rack's button alone, where the others stay.
    void placeRackBypassAll (const std::optional<juce::Rectangle<int>>& place);

    // The filter's picture at 0.7 while every track kind shows, 0.95 with a filter on.
    void setTrackTypeFilterActive (bool filtered);
    float trackTypeFilterAlpha() const noexcept { return filterLookShown == 1 ? 0.95f : 0.7f; }

    PopOutGlyphButton openInWindow;
    SidePanelToggleButton contentSidePanel;
    juce::TextButton rackBypassAll;
    juce::ImageButton trackTypeFilter;
    juce::Image filterImage;

private:
    int filterLookShown = -1; // -1 none yet, else whether the filtered look shows
};
} // namespace Virodad
