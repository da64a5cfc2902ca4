#pragma once

#include "store/StateStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The small buttons at the right end of the bottom panel's tab bar, which
// depend on the shown tab, and the clip editors' side-panel decision.

struct BottomBarContext
{
    bool bottomPanelVisible = false;
    juce::String currentTab;              // "Content", "Mixer", "Visual Mixer", "Rack", ...
    bool tabCanOpenInWindow = false;      // the tab set lists the current tab as one that can pop out
    bool contentSidePanelOffered = false; // the shown editor has a side panel for the shown clip
    bool rackTabExists = false;
    bool rackShowsMasterChain = false;
};

struct BottomBarButtonPlaces
{
    std::optional<juce::Rectangle<int>> openInWindow, contentSidePanel, trackTypeFilter, rackBypassAll;
};

// `tabBar` is the tab bar strip in shell coordinates; the side-panel toggle
// uses the strip less its top 6 px, as the tab bar bounds give it.
BottomBarButtonPlaces placeBottomBarButtons (const BottomBarContext& context, juce::Rectangle<int> tabBar);

// The strip's bounds as the side-panel toggle measures them.
juce::Rectangle<int> bottomTabBarBounds (juce::Rectangle<int> tabBar);

struct SidePanelInputs
{
    bool pianoRollActive = false, sampleEditorActive = false;
    bool shownClipIsMidi = false, shownClipIsAudio = false;
    bool shownClipInStore = false;
    bool pianoSidePanelExists = false;
    bool pianoPreference = false, samplePreference = false;
    bool keepPianoSidePanel = false;
};

struct SidePanelDecision
{
    std::optional<bool> pianoRollPanel; // none: leave it as it is
    bool sampleEditorPanel = false;
    bool handGeneratorToPianoPanel = false;
};

SidePanelDecision decideSidePanels (const SidePanelInputs& inputs);

// The track-type filter menu: items 1..4 are instrument, audio, drums and bus
// (bits 1, 2, 4, 8). The mask after choosing an item; the mask itself for
// anything else.
int toggledTrackTypeMask (int mask, int menuItem) noexcept;
juce::PopupMenu trackTypeFilterMenu (int mask);
void dispatchTrackTypeFilter (VirodadStore::StateStore& store, int mask);

// The rack's bypass-all button was clicked with its new toggle state (on:
// the chain runs). Returns the remembered bypass state; dispatches nothing
// while the rack shows the master chain or there is no current track.
bool onRackBypassAllClicked (VirodadStore::StateStore& store, bool toggleOn, bool rackShowsMasterChain,
                             int currentTrack);
} // namespace Virodad
