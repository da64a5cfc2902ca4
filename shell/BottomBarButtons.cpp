/*
 * Decides where the bottom-bar buttons go, which editor side panels show, and what the track-type
 * filter and rack bypass buttons send to the store. The placing and side-panel rules are plain
 * functions of their inputs; ContentSidePanels gathers those inputs from the shell's parts and
 * carries the decision out. Its two preferences and keepPianoSidePanel persist between state
 * changes and steer the next decision.
 */
#include "shell/BottomBarButtons.h"

#include "editors/PianoRollContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "engine/TrackContent.h"
#include "shell/ContentEditorContainer.h"

namespace Virodad
{
namespace
{
// buttonRoom is the button's height plus the 6 px skipped at the top of the bar. With y 100,
// height 34 and room 28 the result is 100 + 6 + 3 = 109, which centres a 22 px button in the strip
// from 106 to 134. A bar under 7 px has no strip left, so the button goes just above the bar's top
// by the fallback.
int centredY (const juce::Rectangle<int>& bar, int buttonRoom, int fallback)
{
    return bar.getHeight() >= 7 ? bar.getY() + 6 + (bar.getHeight() - buttonRoom) / 2 : bar.getY() - fallback;
}
} // namespace

juce::Rectangle<int> bottomTabBarBounds (juce::Rectangle<int> tabBar)
{
    // A bar at y 100 and 34 high gives y 106 and height 28; one lower than 6 px gives height 0,
    // not a negative one.
    return tabBar.withTop (tabBar.getY() + 6).withHeight (juce::jmax (0, tabBar.getHeight() - 6));
}

BottomBarButtonPlaces placeBottomBarButtons (const BottomBarContext& c, juce::Rectangle<int> bar)
{
    BottomBarButtonPlaces places;
    const int right = bar.getRight();
    const bool windowShown = c.bottomPanelVisible && c.tabCanOpenInWindow;
    // The pop-out button takes the rightmost 24 px, and any other button moves left by that much.
    // With the right edge at 800 the filter button starts at 752 beside it, or at 776 alone.
    const int shift = windowShown ? 24 : 0;

    if (windowShown)
        places.openInWindow = juce::Rectangle<int> (right - 24, centredY (bar, 28, 5), 22, 22);

    // This and the two cases below test different values of currentTab, so at most one of the
    // three buttons is placed and they can share the same spot.
    if (c.bottomPanelVisible && c.currentTab == "Content" && c.contentSidePanelOffered)
    {
        const auto strip = bottomTabBarBounds (bar);
        places.contentSidePanel =
            juce::Rectangle<int> (strip.getRight() - shift - 24, strip.getY() + (strip.getHeight() - 22) / 2, 22, 22);
    }

    if (c.bottomPanelVisible && (c.currentTab == "Mixer" || c.currentTab == "Visual Mixer"))
        places.trackTypeFilter = juce::Rectangle<int> (right - shift - 24, centredY (bar, 28, 5), 22, 22);

    if (c.bottomPanelVisible && c.currentTab == "Rack" && c.rackTabExists && !c.rackShowsMasterChain)
        places.rackBypassAll = juce::Rectangle<int> (right - shift - 26, centredY (bar, 26, 4), 24, 20);
    return places;
}

// The cases are tried in order: an audio clip in the sample editor wins even over
// keepPianoSidePanel, then the kept panel, then the piano preference.
SidePanelDecision decideSidePanels (const SidePanelInputs& in)
{
    SidePanelDecision d;
    const bool pianoCase = in.pianoRollActive && in.shownClipIsMidi;
    const bool pianoKnown = pianoCase && in.shownClipInStore;
    const bool sampleCase = in.sampleEditorActive && in.shownClipIsAudio;

    if (sampleCase)
    {
        d.pianoRollPanel = false;
        d.sampleEditorPanel = in.samplePreference;
    }
    else if (in.keepPianoSidePanel)
    {
        // pianoRollPanel stays without a value here, which tells the caller not to touch the piano
        // roll's panel.
        d.sampleEditorPanel = false;
    }
    else
    {
        d.pianoRollPanel = pianoKnown && in.pianoSidePanelExists && in.pianoPreference;
        d.sampleEditorPanel = false;
    }
    // This asks whether a choice was made, not whether it was to show: a default panel that stays
    // hidden still receives the generator settings, while a kept panel blocks the hand-over.
    d.handGeneratorToPianoPanel = pianoKnown && in.pianoSidePanelExists && d.pianoRollPanel.has_value();
    return d;
}

bool ContentSidePanels::shows (const IContentEditor* editor) const
{
    if (editor == nullptr)
        return false;
    // With a container, its active editor decides; only without one is the editor asked itself.
    return parts.container != nullptr ? parts.container->getActiveEditor() == editor : editor->isActive();
}

bool ContentSidePanels::isContentSidePanelAvailable() const
{
    const auto* clip = parts.shownClip ? parts.shownClip() : nullptr;
    if (parts.container == nullptr || clip == nullptr)
        return false;
    // The roll's side panel is the default one or the roll's own (the arpeggiator) beside it.
    const bool pianoPanel = parts.pianoSidePanel != nullptr || keepPianoSidePanel;
    return (shows (parts.pianoRoll) && clip->type == TrackContent::notesKind && pianoPanel) ||
           (shows (parts.sampleEditor) && clip->type == TrackContent::sampleKind);
}

void ContentSidePanels::updateContentSidePanelToggle (const VirodadStore::AppState& state)
{
    // Runs before the container check, so the toggle is placed even when there are no panels to
    // set.
    if (parts.placeToggle)
        parts.placeToggle();
    if (parts.container == nullptr)
        return;

    const auto* clip = parts.shownClip ? parts.shownClip() : nullptr;
    SidePanelInputs in;
    in.pianoRollActive = shows (parts.pianoRoll);
    in.sampleEditorActive = shows (parts.sampleEditor);
    in.shownClipIsMidi = clip != nullptr && clip->type == TrackContent::notesKind;
    in.shownClipIsAudio = clip != nullptr && clip->type == TrackContent::sampleKind;
    // Stays at end() for no clip or an id the store does not hold. The hand-over below reads
    // through this iterator, which is valid there because the decision requires shownClipInStore.
    const auto known = clip != nullptr ? state.contents.find (clip->uniqueId) : state.contents.end();
    in.shownClipInStore = known != state.contents.end();
    in.pianoSidePanelExists = parts.pianoSidePanel != nullptr;
    in.pianoPreference = pianoPreference;
    in.samplePreference = samplePreference;
    in.keepPianoSidePanel = keepPianoSidePanel;

    const auto decision = decideSidePanels (in);
    if (decision.pianoRollPanel.has_value())
        parts.container->setPianoRollSidePanelVisible (*decision.pianoRollPanel);
    parts.container->setSampleEditorSidePanelVisible (decision.sampleEditorPanel);

    if (decision.handGeneratorToPianoPanel && parts.handGeneratorToPianoPanel)
        parts.handGeneratorToPianoPanel (known->second.generatorType, known->second.generatorMode,
                                         known->second.generatorState);
}

void ContentSidePanels::showPianoRollPanel (juce::Component* panel, bool shown)
{
    if (parts.container == nullptr)
        return;
    // While the piano roll's own panel shows, state changes leave it there.
    keepPianoSidePanel = shown && panel != nullptr;
    // Asking to show a null panel counts as hiding: the default panel goes back in place and the
    // next line hides it.
    parts.container->setPianoRollSidePanel (keepPianoSidePanel ? panel : parts.pianoSidePanel);
    parts.container->setPianoRollSidePanelVisible (keepPianoSidePanel);
    if (parts.placeToggle)
        parts.placeToggle();
}

void ContentSidePanels::setPianoRollPanelToggled (bool shown)
{
    // Stored before the container check, so the choice is remembered even when nothing can show it
    // yet.
    pianoPreference = shown;
    if (parts.container == nullptr)
        return;
    parts.container->setPianoRollSidePanel (parts.pianoSidePanel);
    parts.container->setPianoRollSidePanelVisible (shown && parts.pianoSidePanel != nullptr);
}

void ContentSidePanels::toggleContentSidePanel()
{
    if (parts.pianoRoll != nullptr && parts.pianoRoll->isArpOpen())
        parts.pianoRoll->closeArp();
    if (parts.pianoRoll != nullptr && parts.pianoRoll->isAlternateViewActive())
        parts.pianoRoll->leaveAlternateView();
    // Only a shown sample editor flips the sample preference; in every other case the piano one
    // flips.
    if (shows (parts.sampleEditor))
        samplePreference = !samplePreference;
    else
        pianoPreference = !pianoPreference;
    // The new preference takes effect through the ordinary decision. Without currentState it waits
    // for the next updateContentSidePanelToggle.
    if (parts.currentState)
        updateContentSidePanelToggle (parts.currentState());
}

int toggledTrackTypeMask (int mask, int menuItem) noexcept
{
    // PopupMenu reports 0 when it is dismissed, which leaves the mask alone. The range check also
    // keeps the shift below from getting a negative count.
    if (menuItem < 1 || menuItem > 4)
        return mask;
    // Flips one bit: item 3 turns mask 15 into 15 ^ 4 = 11, and choosing it again gives 15.
    return mask ^ (1 << (menuItem - 1));
}

juce::PopupMenu trackTypeFilterMenu (int mask)
{
    juce::PopupMenu menu;
    const char* names[] = {"Instrument", "Audio", "Drums", "Bus"};
    for (int i = 0; i < 4; ++i)
        menu.addItem (i + 1, names[i], true, (mask & (1 << i)) != 0);
    return menu;
}

void dispatchTrackTypeFilter (VirodadStore::StateStore& store, int mask)
{
    VirodadStore::SetMixerTrackTypeFilterAction action;
    action.filterMask = mask;
    action.undo = VirodadStore::makeActionUndoInfo ("Set mixer track type filter", false, false);
    store.dispatch (action);
}

bool onRackBypassAllClicked (VirodadStore::StateStore& store, bool toggleOn, bool rackShowsMasterChain,
                             int currentTrack)
{
    const bool bypassed = !toggleOn;
    // The caller still gets the new bypass state, though no track's chain is changed.
    if (rackShowsMasterChain || currentTrack < 0)
        return bypassed;
    VirodadStore::SetTrackEffectChainBypassedAction action;
    action.trackIndex = currentTrack;
    action.bypassed = bypassed;
    action.undo = VirodadStore::makeActionUndoInfo ("Toggle track effect chain bypass", true, false);
    store.dispatch (action);
    return bypassed;
}
} // namespace Virodad
