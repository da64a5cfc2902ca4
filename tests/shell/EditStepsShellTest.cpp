// Edits and their undo steps in the running window: the arrangement's
// "clip+" button adds a clip to the selected track (over the loop when there
// is one), Ctrl+Shift+Z redoes as Ctrl+Y does, and a velocity drag in the
// piano roll is one undo step however long it takes, and so is a point drag
// in the roll's clip-automation lane; a run of note clicks is one undo step
// too, copying a lane says so in the status line, and a point let go on
// its twin (same beat and value) takes the twin's place.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "store/json/AutomationLaneJson.h"
#include "widgets/AutomationLaneEditor.h"
#include "editors/PianoRollContainer.h"
#include "editors/pianoroll/VelocityEditorComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/ClipDataActions.h"
#include "browser/BrowserPanel.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Steps", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 300, "nextTrackId": 80,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [205]},
    {"trackId": 64, "index": 1, "type": 0, "name": "Empty", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 205, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 0.5, "velocity": 100},
                   {"note": 62, "start": 1.0, "duration": 0.5, "velocity": 100},
                   {"note": 64, "start": 2.0, "duration": 0.5, "velocity": 100},
                   {"note": 65, "start": 3.0, "duration": 0.5, "velocity": 100}],
     "clipAutomationData": [{"parameterId": "instrument:midi:modwheel", "enabled": true,
                             "points": [{"beatPosition": 0.0, "value": 0.2}, {"beatPosition": 2.0, "value": 0.8}]}]}]
})";

class EditSteps : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override { ASSERT_TRUE (openWindow (project)); }

    VirodadStore::StateStore& store() { return shell->getStore(); }
    juce::TextButton* addClipButton()
    {
        return find<juce::TextButton> ([] (juce::TextButton& b) { return b.getButtonText() == "clip+"; });
    }
    // Start and length of each clip on the track, sorted, so front() is the earliest clip and
    // back() the latest in whatever order their ids were added. An id without a content is left
    // out.
    std::vector<std::pair<double, double>> clipsOn (int track)
    {
        std::vector<std::pair<double, double>> out;
        for (const auto id : store().getState().tracks[(size_t) track].contentIds)
            if (const auto* c = store().getState().findContent (id))
                out.push_back ({c->startBeat, c->lengthBeats});
        std::sort (out.begin(), out.end());
        return out;
    }
    // The assertion in here ends just this helper; the calling test goes on after a failure, with
    // the wrong track selected.
    void selectTrack (int track)
    {
        auto* lane = shell->getArrangementPanel().getLane (track);
        // An empty part of the lane, past its clips.
        clickAt (*lane, {(float) (40.0 * shell->getArrangementPanel().getPixelsPerBeat()), lane->getHeight() * 0.5f});
        ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getCurrentTrackIndex() == track; }, 3000));
    }
    // Beat 1.5 lies inside the riff, which spans beats 0 to 4. The extra turns of the loop let the
    // roll settle before a test asks it for note or lane positions.
    bool openTheClip()
    {
        auto* lane = shell->getArrangementPanel().getLane (0);
        doubleClickAt (*lane, {(float) (1.5 * shell->getArrangementPanel().getPixelsPerBeat()), lane->getHeight() * 0.5f});
        if (!pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == 205; }, 5000))
            return false;
        pumpMessages (20);
        return true;
    }
    // Indices into the clip's notesData as the store keeps them, not the roll's own selection.
    // Clip 205 must exist, and no test here removes it.
    std::vector<int> storedSelection() { return store().getState().findContent (205)->selectedNoteIndices; }
};

TEST_F (EditSteps, ClipPlusAddsAClipAtThePlayheadOrOverTheLoopAndCtrlShiftZRedoesIt)
{
    selectTrack (1);
    auto* button = addClipButton();
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (button->isEnabled());
    const auto playhead = store().getState().transport.positionBeats;
    click (*button);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipsOn (1).size() == 1; }, 3000)) << "a clip at the playhead";
    // The start is the playhead rounded to the nearest quarter beat: 1.3 * 4 = 5.2 rounds to 5,
    // and 5 / 4 = 1.25. A playhead at 0 stays at 0.
    EXPECT_EQ (clipsOn (1).front().first, std::round (playhead * 4.0) / 4.0);

    // With a loop range the clip covers it, and the status line says so.
    store().dispatch (VirodadStore::SetLoopRangeAction{8.0, 16.0, 0, VirodadStore::makeActionUndoInfo ("Set loop range", true, false)});
    pumpMessages (5);
    click (*button);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipsOn (1).size() == 2; }, 3000));
    // The action takes the loop's start and end, 8 and 16, while the pair holds start and length,
    // so the second number is 16 - 8 = 8.
    EXPECT_EQ (clipsOn (1).back(), (std::pair<double, double> (8.0, 8.0)));
    EXPECT_EQ (shell->getStatusLabel().getText(), "Clip created over the loop range");
    screenshot ("clip_plus_after");

    // Undone by Ctrl+Z, redone by Ctrl+Shift+Z as by Ctrl+Y.
    key ('z', juce::ModifierKeys::ctrlModifier);
    // The clip is the newest step, so one undo removes it and leaves the loop range, set before
    // it, alone.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipsOn (1).size() == 1; }, 3000));
    // Sent as a capital letter, as Shift yields it; the shortcut has to match both spellings of
    // the key.
    key ('Z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipsOn (1).size() == 2; }, 3000)) << "Ctrl+Shift+Z redoes";
    // Undone once more, so that Ctrl+Y starts from the same history as Ctrl+Shift+Z did.
    key ('z', juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipsOn (1).size() == 1; }, 3000));
    key ('y', juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipsOn (1).size() == 2; }, 3000)) << "Ctrl+Y still redoes";
}

// A loop range that already holds a clip: the new clip goes to the next free
// place, and the status line does not claim it lies over the loop.
TEST_F (EditSteps, ClipPlusOverAnOccupiedLoopRangeDoesNotSayItCoversTheLoop)
{
    selectTrack (0);
    // The loop from 0 to 4 is exactly the riff's span, so no room is left inside it.
    store().dispatch (VirodadStore::SetLoopRangeAction{0.0, 4.0, 0, VirodadStore::makeActionUndoInfo ("Set loop range", true, false)});
    pumpMessages (5);
    // With the message already showing, the check after the click would fail for a reason that has
    // nothing to do with the click.
    ASSERT_NE (shell->getStatusLabel().getText(), "Clip created over the loop range");
    click (*addClipButton());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipsOn (0).size() == 2; }, 3000));
    // The riff ends at beat 4 and the new clip begins there, four beats long; the loop itself
    // gains nothing.
    EXPECT_EQ (clipsOn (0).back(), (std::pair<double, double> (4.0, 4.0))) << "after the clip in the loop range";
    EXPECT_NE (shell->getStatusLabel().getText(), "Clip created over the loop range");
    screenshot ("clip_plus_occupied_loop");
}

TEST_F (EditSteps, AVelocityDragIsOneUndoStepHoweverLongItTakes)
{
    auto* lane = shell->getArrangementPanel().getLane (0);
    doubleClickAt (*lane, {(float) (1.5 * shell->getArrangementPanel().getPixelsPerBeat()), lane->getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == 205; }, 5000));
    auto& velocity = shell->getPianoRoll().getLane();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return velocity.isShowing(); }, 3000));
    pumpMessages (20);
    juce::Rectangle<int> first, last;
    // Handles are asked for by note index: 1 is pitch 62 at beat 1, and 3 is pitch 65 at beat 3.
    ASSERT_TRUE (velocity.getVelocityHandleBounds (1, first));
    ASSERT_TRUE (velocity.getVelocityHandleBounds (3, last));
    // Three quarters down the lane is lower than the top of a bar at velocity 100, so each bar the
    // drag crosses has to drop.
    const auto undoBefore = store().getUndoCount();
    // Across all four bars, slowly: the moves lie further apart than edits that merge.
    const float y = velocity.getHeight() * 0.75f;
    // From the second note's bar (the first lies under the lane's mode menu).
    press (velocity, {(float) first.getCentreX() + 1.0f, y});
    for (int i = 1; i < 4; ++i)
    {
        juce::Rectangle<int> bar;
        ASSERT_TRUE (velocity.getVelocityHandleBounds (i, bar));
        // Longer than the store's merge window, so time alone would split the moves into separate
        // steps. What holds them together must be the drag itself.
        juce::Thread::sleep (store().getMergeWindowMs() + 100);
        dragTo (velocity, {(float) bar.getCentreX() + 1.0f, y});
        pumpMessages (5);
    }
    release (velocity, {(float) last.getCentreX() + 1.0f, y});
    pumpMessages (10);
    screenshot ("velocity_drag_after");

    // Three moves and the release add a single step.
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1) << store().getUndoLabels().joinIntoString ("|");
    // Undo labels run from the newest to the oldest, so index 0 names the drag.
    EXPECT_EQ (store().getUndoLabels()[0], "Edit Velocity");
    const auto* clip = store().getState().findContent (205);
    for (const auto& n : *clip->notesData.getArray())
    {
        // Pitch 60 belongs to the first bar, which the drag leaves out, so its velocity is not
        // expected to fall.
        if ((int) n["note"] != 60)
        {
            EXPECT_LT ((int) n["velocity"], 100) << (int) n["note"];
        }
    }

    // One undo takes the whole drag back.
    key ('z', juce::ModifierKeys::ctrlModifier);
    pumpMessages (10);
    // All four notes are checked here, the untouched first one too: the undo must not change it
    // either.
    for (const auto& n : *store().getState().findContent (205)->notesData.getArray())
        EXPECT_EQ ((int) n["velocity"], 100) << (int) n["note"];
}

TEST_F (EditSteps, AClipAutomationPointDragInThePianoRollIsOneUndoStep)
{
    auto* lane = shell->getArrangementPanel().getLane (0);
    doubleClickAt (*lane, {(float) (1.5 * shell->getArrangementPanel().getPixelsPerBeat()), lane->getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == 205; }, 5000));
    shell->getPianoRoll().setLaneTarget ("instrument:midi:modwheel");
    auto& automation = shell->getPianoRoll().getLane();
    // The lane is null until the roll shows the parameter chosen by setLaneTarget, and its
    // coordinates mean nothing before it is on screen.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return automation.isShowing() && automation.currentLane() != nullptr; }, 3000));
    pumpMessages (20);
    // Reads the points from the store and not from the lane on screen, as "beat=value" pairs with
    // two decimals. One string then shows a moved, a lost and an added point alike.
    const auto points = [&]
    {
        juce::StringArray out;
        for (const auto& l : VirodadStore::automationLanesFromVar (store().getState().findContent (205)->clipAutomationData))
            for (const auto& pt : l.points)
                out.add (juce::String (pt.beatPosition, 2) + "=" + juce::String (pt.value, 2));
        return out.joinIntoString (",");
    };
    ASSERT_EQ (points(), "0.00=0.20,2.00=0.80");
    // The same area turns beats and values into pixels for the press and for each move. It is
    // taken after the loop has turned, because a later change of size would put the clicks beside
    // the point.
    const auto area = automation.makeLaneArea();
    const auto at = [&] (double beat, float value)
    {
        return juce::Point<float> (Virodad::AutomationLaneEditor::beatToX (beat, area),
                                   Virodad::AutomationLaneEditor::valueToY (value, area));
    };
    const auto undoBefore = store().getUndoCount();
    press (automation, at (2.0, 0.8f));
    // Slowly, so the moves lie further apart than edits that merge.
    for (const double beat : {2.5, 3.0})
    {
        // As in the velocity drag, each pause outlasts the merge window, so merging by time cannot
        // explain a single step.
        juce::Thread::sleep (store().getMergeWindowMs() + 100);
        dragTo (automation, at (beat, 0.5f));
        pumpMessages (5);
    }
    release (automation, at (3.0, 0.5f));
    pumpMessages (10);
    screenshot ("clip_automation_drag_after");

    EXPECT_EQ (store().getUndoCount(), undoBefore + 1) << store().getUndoLabels().joinIntoString ("|");
    EXPECT_EQ (store().getUndoLabels()[0], "Move clip automation point");
    // The point ends where it was let go, at beat 3.0 with value 0.5. The stop at beat 2.5 leaves
    // no trace, and the point at beat 0 keeps its value.
    EXPECT_EQ (points(), "0.00=0.20,3.00=0.50");

    // One undo takes the whole drag back.
    key ('z', juce::ModifierKeys::ctrlModifier);
    pumpMessages (10);
    EXPECT_EQ (points(), "0.00=0.20,2.00=0.80");
}

TEST_F (EditSteps, ARunOfNoteClicksIsOneUndoStepThatBringsTheEarlierSelectionBack)
{
    ASSERT_TRUE (openTheClip());
    auto& roll = shell->getPianoRoll().getRoll();
    // Finds the note by its pitch, which is unique within this clip, and clicks the middle of its
    // drawn rectangle.
    const auto clickNote = [&] (int pitch, juce::ModifierKeys mods)
    {
        for (const auto& n : roll.getNotes())
            if (n.pitch == pitch)
                clickAt (roll, roll.noteBounds (n).getCentre().toFloat(), mods);
        pumpMessages (3);
    };
    ASSERT_TRUE (storedSelection().empty());
    // Lets the merge window run out after the clip was opened, so the first note click cannot join
    // an earlier step.
    juce::Thread::sleep (store().getMergeWindowMs() + 100);
    const auto undoBefore = store().getUndoCount();

    // Quickly, as a user picks notes: one step.
    clickNote (65, {});
    clickNote (62, juce::ModifierKeys::shiftModifier);
    // Pitch 65 has index 3 and pitch 62 index 1. They are clicked in that order, yet stored as 1,
    // 3.
    ASSERT_EQ (storedSelection(), (std::vector<int>{1, 3})) << "the store keeps the selection in note order";
    // The second click extended the step of the first instead of adding its own.
    ASSERT_EQ (store().getUndoCount(), undoBefore + 1) << store().getUndoLabels().joinIntoString ("|");
    EXPECT_EQ (store().getUndoLabels()[0], "Select notes");

    // Ctrl+Z gives back the selection before the run, in the roll too.
    key ('z', juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedSelection().empty(); }, 3000));
    EXPECT_TRUE (roll.getSelectedNotes().empty());
    // Undoing consumed one step, and the count is back to where it was before the run.
    EXPECT_EQ (store().getUndoCount(), undoBefore);
    key ('y', juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedSelection().size() == 2; }, 3000));
    // The redo has to reach the roll's own selection as well as the stored one.
    EXPECT_EQ (roll.getSelectedNotes().size(), 2u);
}

TEST_F (EditSteps, CopyingAndPastingAClipAutomationLaneSaySoInTheStatusLine)
{
    ASSERT_TRUE (openTheClip());
    shell->getPianoRoll().setLaneTarget ("instrument:midi:modwheel");
    auto& automation = shell->getPianoRoll().getLane();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return automation.isShowing() && automation.currentLane() != nullptr; }, 3000));
    // The lane's menu items "Copy automation" (6) and "Paste automation" (7).
    automation.handleMenuResult (6);
    pumpMessages (5);
    EXPECT_EQ (shell->getStatusLabel().getText(), "Copied automation");
    // What is pasted is what was just copied from the same lane, so the points do not tell whether
    // it worked; the status line does.
    automation.handleMenuResult (7);
    pumpMessages (5);
    EXPECT_EQ (shell->getStatusLabel().getText(), "Pasted automation");
    screenshot ("clip_automation_pasted_status");
}
TEST_F (EditSteps, APointLetGoOnItsTwinInThePianoRollTakesTheTwinsPlace)
{
    // A second point on top of the one at beat 2 (within 0.001 beats, same value).
    auto lanes = VirodadStore::automationLanesFromVar (store().getState().findContent (205)->clipAutomationData);
    ASSERT_EQ (lanes.size(), 1u);
    // An empty point first, so that fields other than beat and value keep their defaults.
    lanes[0].points.push_back ({});
    lanes[0].points.back().beatPosition = 2.0005;
    lanes[0].points.back().value = 0.8f;
    // Dispatched before the clip is opened, so the roll starts out with three points.
    store().dispatch (VirodadStore::SetContentClipAutomationAction{
        205, VirodadStore::automationLanesToVar (lanes), VirodadStore::makeActionUndoInfo ("Edit clip automation", true, false)});
    ASSERT_TRUE (openTheClip());
    shell->getPianoRoll().setLaneTarget ("instrument:midi:modwheel");
    auto& automation = shell->getPianoRoll().getLane();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return automation.isShowing() && automation.currentLane() != nullptr; }, 3000));
    pumpMessages (20);
    const auto count = [&]
    {
        return VirodadStore::automationLanesFromVar (store().getState().findContent (205)->clipAutomationData)[0].points.size();
    };
    // The store keeps the two near-equal points side by side. The gap of 0.0005 beats closes only
    // through the gesture below.
    ASSERT_EQ (count(), 3u);
    const auto area = automation.makeLaneArea();
    const juce::Point<float> at (Virodad::AutomationLaneEditor::beatToX (2.0, area),
                                 Virodad::AutomationLaneEditor::valueToY (0.8f, area));
    // Pressed and released on one spot: no move is needed, letting go is what joins the two
    // points.
    press (automation, at);
    release (automation, at);
    pumpMessages (10);
    EXPECT_EQ (count(), 2u) << "the twin went";
    // Store and drawn lane are compared separately, because a lane that kept its old copy would
    // still show three points.
    EXPECT_EQ (automation.currentLane()->points.size(), 2u) << "and the lane draws it so";
}
} // namespace
