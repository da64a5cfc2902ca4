/*
 * Checks the bottom bar's decisions as plain function calls, with no window opened. Contexts go in
 * and button rectangles come out, where an empty optional means the button is not shown; side
 * panel inputs likewise turn into a decision struct. The filter and bypass handlers are run
 * against a real StateStore, so their effect on the state and on undo can be read back.
 */
#include "shell/BottomBarButtons.h"

#include <gtest/gtest.h>

using namespace Virodad;

TEST (BottomBarButtons, EachButtonMovesLeftWhenOpenInWindowIsShown)
{
    const juce::Rectangle<int> bar (0, 100, 800, 34);
    BottomBarContext mixer;
    mixer.bottomPanelVisible = true;
    mixer.currentTab = "Mixer";
    auto places = placeBottomBarButtons (mixer, bar);
    EXPECT_FALSE (places.openInWindow.has_value());
    // The right edge is 776 + 22 = 798, two pixels inside the 800 wide bar; y includes the bar's
    // own offset of 100.
    EXPECT_EQ (places.trackTypeFilter, juce::Rectangle<int> (776, 109, 22, 22));

    mixer.tabCanOpenInWindow = true;
    places = placeBottomBarButtons (mixer, bar);
    EXPECT_EQ (places.openInWindow, juce::Rectangle<int> (776, 109, 22, 22));
    // The filter gives up its place and moves by 24, the 22 of the new button plus a gap of 2.
    EXPECT_EQ (places.trackTypeFilter, juce::Rectangle<int> (752, 109, 22, 22));
    EXPECT_FALSE (places.rackBypassAll.has_value());

    BottomBarContext rack;
    rack.bottomPanelVisible = true;
    rack.currentTab = "Rack";
    rack.rackTabExists = true;
    // A different size, but the same right edge (774 + 24 = 798) and the same middle height, 120,
    // as the square buttons.
    EXPECT_EQ (placeBottomBarButtons (rack, bar).rackBypassAll, juce::Rectangle<int> (774, 110, 24, 20));
    rack.rackShowsMasterChain = true;
    EXPECT_FALSE (placeBottomBarButtons (rack, bar).rackBypassAll.has_value());

    BottomBarContext content;
    content.bottomPanelVisible = true;
    content.currentTab = "Content";
    content.contentSidePanelOffered = true;
    EXPECT_EQ (placeBottomBarButtons (content, bar).contentSidePanel, juce::Rectangle<int> (776, 109, 22, 22));
}

TEST (BottomBarButtons, SidePanelsFollowTheShownEditorAndClip)
{
    SidePanelInputs piano;
    piano.pianoRollActive = piano.shownClipIsMidi = piano.pianoSidePanelExists = piano.pianoPreference = true;
    // The sample preference is on from the start, so the false sampleEditorPanel below comes from
    // the editor shown, not from the preference.
    piano.samplePreference = true;
    // A MIDI clip not yet in the store's table: no piano side panel.
    EXPECT_EQ (decideSidePanels (piano).pianoRollPanel, std::optional<bool> (false));
    piano.shownClipInStore = true;
    auto d = decideSidePanels (piano);
    EXPECT_EQ (d.pianoRollPanel, std::optional<bool> (true));
    EXPECT_FALSE (d.sampleEditorPanel);
    EXPECT_TRUE (d.handGeneratorToPianoPanel);

    SidePanelInputs sample = piano;
    sample.pianoRollActive = false;
    sample.sampleEditorActive = sample.shownClipIsAudio = true;
    sample.shownClipIsMidi = false;
    d = decideSidePanels (sample);
    EXPECT_EQ (d.pianoRollPanel, std::optional<bool> (false));
    EXPECT_TRUE (d.sampleEditorPanel);

    // The piano panel decision has three outcomes: true, false, or no value when the panel is to
    // be kept as it is.
    SidePanelInputs kept;
    kept.keepPianoSidePanel = true;
    EXPECT_FALSE (decideSidePanels (kept).pianoRollPanel.has_value());
}

TEST (BottomBarButtons, TheFilterMenuTogglesOneKindWithoutAnUndoEntry)
{
    // Kind k owns bit k - 1, so kind 3 is worth 4: 15 - 4 = 11, and toggling again gives 15. Kind
    // 0 has no bit and leaves the mask alone.
    EXPECT_EQ (toggledTrackTypeMask (15, 3), 11);
    EXPECT_EQ (toggledTrackTypeMask (11, 3), 15);
    EXPECT_EQ (toggledTrackTypeMask (11, 0), 11);

    const auto menu = trackTypeFilterMenu (11);
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    // Mask 11 is 1 + 2 + 8, so three entries are ticked and the one worth 4 is not.
    EXPECT_EQ (ticked.joinIntoString (","), "Instrument,Audio,Bus");

    VirodadStore::StateStore store;
    store.replaceState (VirodadStore::makeDefaultAppState (1), true);
    dispatchTrackTypeFilter (store, 11);
    EXPECT_FALSE (store.canUndo());
}

TEST (BottomBarButtons, BypassAllChangesNothingOnTheMasterChain)
{
    VirodadStore::StateStore store;
    store.replaceState (VirodadStore::makeDefaultAppState (2), true);
    // Only the third argument, the master chain flag, differs between the two calls. Both return
    // true, so the result does not tell whether the track changed.
    EXPECT_TRUE (onRackBypassAllClicked (store, false, true, 1));
    EXPECT_FALSE (store.getState().tracks[1].effectChainBypassed);
    EXPECT_TRUE (onRackBypassAllClicked (store, false, false, 1));
    EXPECT_TRUE (store.getState().tracks[1].effectChainBypassed);
    EXPECT_TRUE (store.canUndo());
}
