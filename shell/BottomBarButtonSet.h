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

    PopOutGlyphButton openInWindow;
    juce::TextButton contentSidePanel, trackTypeFilter, rackBypassAll;
};
} // namespace Virodad
