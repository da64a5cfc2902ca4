// Clip items of a lane's menus in the running window: deleting clips leaves
// the toolbar's clip buttons off at once and the deleted clip no longer
// active; "Add clip" on another track's lane selects that track; chords read
// into a hidden harmony lane show it. Clicking the only selected clip off
// leaves no clip active.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Every test opens a project, waits until the needed lane is showing, and then works through
// clicks and context menu items as a user would. Outcomes are first awaited in the store, and the
// panel is read after another pump, because the view may follow the store later. The fixture's
// helpers turn beats into lane coordinates and the store and toolbar into short texts that can be
// compared in one go.
const juce::String project = R"({
  "version": 1, "projectTitle": "Cuts", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 600, "nextTrackId": 80,
  "tracks": [
    {"trackId": 61, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [511, 540]},
    {"trackId": 12, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [577]}],
  "contents": [
    {"id": 511, "trackIndex": 0, "type": 0, "name": "A", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 1.0, "velocity": 100}]},
    {"id": 540, "trackIndex": 0, "type": 0, "name": "B", "startBeat": 8.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 62, "start": 0.0, "duration": 1.0, "velocity": 100}]},
    {"id": 577, "trackIndex": 1, "type": 0, "name": "C", "startBeat": 4.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 64, "start": 0.0, "duration": 1.0, "velocity": 100}]}]
})";

// One track with a D major triad clip.
const juce::String chordsProject = R"({
  "version": 1, "projectTitle": "Chords", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 930, "nextTrackId": 40,
  "tracks": [
    {"trackId": 33, "index": 0, "type": 0, "name": "Pad", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [907]}],
  "contents": [
    {"id": 907, "trackIndex": 0, "type": 0, "name": "Triad", "startBeat": 4.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 62, "start": 0.0, "duration": 4.0, "velocity": 100},
                   {"note": 66, "start": 0.0, "duration": 4.0, "velocity": 100},
                   {"note": 69, "start": 0.0, "duration": 4.0, "velocity": 100}]}]
})";

class ArrangementClipMenu : public VirodadTest::ProjectWindowFixture
{
protected:
    // Null until a test assigns it after openWindow; the helpers that click or read the toolbar
    // need it.
    TracksArrangementPanel* panel = nullptr;

    // Takes any beat, on a clip or beside one, and gives a point local to that track's lane at
    // half its height. A lane's x = 0 is beat 0, so beat 13 at 10 pixels per beat is x = 130.
    juce::Point<float> onClip (int track, double beat)
    {
        return {(float) (beat * panel->getPixelsPerBeat()), panel->getLane (track)->getHeight() * 0.5f};
    }
    juce::String clipNames()
    {
        juce::StringArray names;
        for (const auto& c : shell->getStore().getState().contents)
            names.add (c.second.name);
        // Without sorting, the expected texts would depend on the container's order.
        names.sort (false);
        return names.joinIntoString (",");
    }
    // Gives one word per button in the order of the list, so "on,on,on" means that all three are
    // enabled.
    juce::String clipButtons()
    {
        juce::StringArray on;
        for (int i : {8, 9, 12}) // cut, copy, delete selected clips
            on.add (panel->getToolbarButton (i).isEnabled() ? "on" : "off");
        return on.joinIntoString (",");
    }
    // Right-clicks at the beat and waits up to three seconds for an item whose title, cut at the
    // first tab, equals the given one. It returns false if none appears or the choice fails, so
    // callers assert on it. An item that is in the menu under a longer title does not match.
    bool chooseFromMenu (int track, double beat, const juce::String& item)
    {
        clickAt (*panel->getLane (track), onClip (track, beat), {}, juce::ModifierKeys::rightButtonModifier);
        // The item's title may carry its key after a tab.
        juce::String title;
        pumpMessagesUntil ([&]
                           {
                               for (const auto& t : openMenuTexts())
                                   if (t.upToFirstOccurrenceOf ("\t", false, false) == item)
                                       title = t;
                               // Ends the wait as soon as a match is stored; the full title, key
                               // included, is what gets chosen.
                               return title.isNotEmpty();
                           }, 3000);
        return title.isNotEmpty() && chooseOpenMenuItem (title);
    }
};

TEST_F (ArrangementClipMenu, AClipMenuDeleteLeavesNoSelectionBehindInTheToolbar)
{
    ASSERT_TRUE (openWindow (project));
    panel = &shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->getLane (1) != nullptr && panel->getLane (1)->isShowing(); }, 5000));
    pumpMessages (10);

    // Two clips of one track selected, deleted from the menu of one of them.
    clickAt (*panel->getLane (0), onClip (0, 1.0));
    // A and B are now both selected, which is what makes the menu offer the plural item.
    clickAt (*panel->getLane (0), onClip (0, 9.0), juce::ModifierKeys::ctrlModifier);
    pumpMessages (10);
    ASSERT_EQ (clipButtons(), "on,on,on");
    ASSERT_TRUE (chooseFromMenu (0, 9.0, "Delete clips"));
    // The store losing A and B is the sign that the command has run; the toolbar is read only
    // after that.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipNames() == "C"; }, 3000)) << clipNames();
    pumpMessages (10);
    EXPECT_EQ (clipButtons(), "off,off,off");
    EXPECT_EQ (panel->getActiveContentId(), 0);

    // One clip, deleted alone: the view model that drops it clears the buttons.
    clickAt (*panel->getLane (1), onClip (1, 5.0));
    pumpMessages (10);
    // The buttons must come back on for C, or the final "off" would merely be left over from the
    // first deletion.
    ASSERT_EQ (clipButtons(), "on,on,on");
    ASSERT_TRUE (chooseFromMenu (1, 5.0, "Delete clip"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipNames().isEmpty(); }, 3000)) << clipNames();
    pumpMessages (10);
    EXPECT_EQ (clipButtons(), "off,off,off");
    EXPECT_EQ (panel->getActiveContentId(), 0);
}
TEST_F (ArrangementClipMenu, AddClipOnAnotherTracksLaneSelectsThatTrack)
{
    ASSERT_TRUE (openWindow (project));
    panel = &shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->getLane (1) != nullptr && panel->getLane (1)->isShowing(); }, 5000));
    pumpMessages (10);
    clickAt (*panel->getLane (0), onClip (0, 1.0));
    pumpMessages (10);
    // The first track has to be the selected one beforehand, otherwise the change to the second
    // would not show.
    ASSERT_EQ (panel->selectedTrackIndexes(), std::vector<int> ({0}));

    // Clip C ends at beat 8, so beat 13 is empty space and the lane's own menu opens.
    ASSERT_TRUE (chooseFromMenu (1, 13.0, "Add clip"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[1].contentIds.size() == 2; }, 3000));
    EXPECT_EQ (panel->selectedTrackIndexes(), std::vector<int> ({1}));
    // The first track keeps its two clips: the new one went to the track that was clicked, not to
    // the one selected before.
    EXPECT_EQ (shell->getStore().getState().tracks[0].contentIds.size(), 2u);
}

TEST_F (ArrangementClipMenu, DetectChordsShowsTheHiddenHarmonyLane)
{
    ASSERT_TRUE (openWindow (chordsProject));
    panel = &shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->getLane (0) != nullptr && panel->getLane (0)->isShowing(); }, 5000));
    shell->setLaneVisible (4, false);
    pumpMessages (10);
    // The lane must really be hidden first, or its being visible at the end would say nothing
    // about the command.
    ASSERT_FALSE (panel->isRulerLaneVisible (4));

    // Beat 5 lies in the triad clip, which runs from 4 to 8.
    ASSERT_TRUE (chooseFromMenu (0, 5.0, "Detect chords to Harmony lane"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! shell->getStore().getState().project.harmonyChordEvents.empty(); }, 3000));
    // Roots are counted in semitones from C: note 62 gives 62 % 12 = 2, and 66 and 69 lie 4 and 7
    // semitones above it.
    EXPECT_EQ (shell->getStore().getState().project.harmonyChordEvents.front().root, 2); // D major
    pumpMessages (10);
    screenshot ("detect_chords_harmony_lane");
    // The shell's setting and the ruler's actual state are checked separately, since one could
    // change without the other.
    EXPECT_TRUE (shell->isLaneVisible (4));
    EXPECT_TRUE (panel->isRulerLaneVisible (4));
}

TEST_F (ArrangementClipMenu, ClickingTheOnlySelectedClipOffLeavesNoClipActive)
{
    ASSERT_TRUE (openWindow (project));
    panel = &shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->getLane (1) != nullptr && panel->getLane (1)->isShowing(); }, 5000));
    pumpMessages (10);

    clickAt (*panel->getLane (0), onClip (0, 9.0));
    // 540 is clip B, which covers beat 9. It has to be active before the click that takes it off.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->getActiveContentId() == 540; }, 3000)) << panel->getActiveContentId();
    // A Ctrl-click on a selected clip takes it out of the selection. No other clip is selected
    // here that could become the active one.
    clickAt (*panel->getLane (0), onClip (0, 9.0), juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().editorView.selectedContentIds.empty(); }, 3000));
    pumpMessages (10);
    EXPECT_EQ (panel->getActiveContentId(), 0);
    // Track 0 is a valid index, so "no track" is -1, while "no clip" is id 0.
    EXPECT_EQ (panel->getActiveContentTrack(), -1);
    EXPECT_EQ (clipButtons(), "off,off,off");
}
} // namespace
