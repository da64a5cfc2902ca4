#pragma once

#include "store/StateStore.h"

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

struct TrackContent;

namespace Virodad
{
class ContentEditorContainer;
class IContentEditor;
class PianoRollContainer;
class SampleEditorContainer;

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

// The content side-panel toggle and the side panels of the piano roll and
// the sample editor, decided after every state change. Message thread only.
class ContentSidePanels
{
public:
    // What the shell lends; any part may be absent.
    struct Parts
    {
        ContentEditorContainer* container = nullptr;
        PianoRollContainer* pianoRoll = nullptr;
        SampleEditorContainer* sampleEditor = nullptr;
        juce::Component* pianoSidePanel = nullptr; // none until built
        std::function<void (int type, int mode, const juce::var& state)> handGeneratorToPianoPanel;
        std::function<TrackContent*()> shownClip;
        // The tab set refreshes its buttons and the layout places the toggle.
        std::function<void()> placeToggle;
        std::function<const VirodadStore::AppState&()> currentState;
    };

    explicit ContentSidePanels (Parts parts) : parts (std::move (parts)) {}

    void updateContentSidePanelToggle (const VirodadStore::AppState& state);
    void toggleContentSidePanel();
    // The shown editor offers a side panel for the shown clip.
    bool isContentSidePanelAvailable() const;

    // The piano roll's default (generator) panel; the program builds none yet,
    // so only tests set one.
    void setPianoSidePanel (juce::Component* panel) noexcept { parts.pianoSidePanel = panel; }

    // The piano roll shows one of its own panels (the arpeggiator) beside
    // it, or gives the place back to the default panel, hidden.
    void showPianoRollPanel (juce::Component* panel, bool shown);
    // The piano roll asks for the default panel, shown or hidden; that is
    // the preference the toggle flips.
    void setPianoRollPanelToggled (bool shown);

    bool samplePreference = false, pianoPreference = false;
    bool keepPianoSidePanel = false;

private:
    bool shows (const IContentEditor* editor) const;

    Parts parts;
};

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
