#pragma once

#include "shell/BottomBarButtons.h"
#include "widgets/GlyphButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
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

    PopOutGlyphButton openInWindow;
    juce::TextButton contentSidePanel, trackTypeFilter, rackBypassAll;
};
} // namespace Virodad
