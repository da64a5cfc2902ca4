/*
 * Drives note edits through the piano roll and checks where they land in the store. An edit is
 * played by filling the roll and calling its change callback, after which the tests read the
 * clips, the undo labels and the roll again. The target depends on the state set up first: the
 * clip the roll shows, else a selected clip, else a new clip on an instrument track without clips,
 * else nothing. Two further tests put the shell in a real window, since scrolling and panel
 * heights need a laid-out size.
 */
#include "shell/ops/OpsShellFixture.h"
#include "shell/ShellTabStrip.h"
#include "editors/PianoRollContainer.h"
#include "editors/PianoRollNotes.h"
#include "shell/ops/PianoRollCommit.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "support/MessagePump.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
// The defaults, centred and not muted, are the values the stored form leaves out, so a call with
// three arguments gives a note that stores neither property.
Virodad::PianoRollNote note (int pitch, double start, double end, double pan = 0.0, bool muted = false)
{
    Virodad::PianoRollNote n;
    n.pitch = pitch;
    n.start = start;
    n.end = end;
    n.pan = pan;
    n.muted = muted;
    return n;
}

TEST (PianoRollCommit, StoredNotesCarryOnlyWhatIsSetAndAtLeastAThirtySecond)
{
    // One note for each rule: the first has no length and is raised to 1/32 (0.03125), the second
    // has a pan too small to count, the third has both optional values set and must keep them.
    const auto value = Virodad::storedNotesValue ({note (60, 1.0, 1.0), note (62, 0.0, 1.0, 0.0000005), note (64, 0.0, 2.0, -0.5, true)});
    ASSERT_EQ (value.size(), 3);
    EXPECT_DOUBLE_EQ ((double)value[0]["duration"], 0.03125);
    EXPECT_FALSE (value[0].hasProperty ("pan"));
    EXPECT_FALSE (value[0].hasProperty ("muted"));
    EXPECT_FALSE (value[1].hasProperty ("pan")) << "a pan of 5e-7 is no pan";
    EXPECT_DOUBLE_EQ ((double)value[2]["pan"], -0.5);
    EXPECT_TRUE ((bool)value[2]["muted"]);
    // The length goes up to a whole beat, so a last note ending at 2.25 gives 3. With no notes it
    // is 1, so the clip never has zero length.
    EXPECT_DOUBLE_EQ (Virodad::trackNotesClipLength ({note (60, 0.0, 2.25)}), 3.0);
    EXPECT_DOUBLE_EQ (Virodad::trackNotesClipLength ({}), 1.0);
}

class PianoRollShell : public VirodadTest::OpsShellFixture
{
protected:
    // Plays an edit by hand: the list replaces all notes in the roll, so callers pass the full
    // result and not just the added note. The callback is then called directly. It may reload the
    // roll, so the roll's notes afterwards can differ from the list given here.
    void editInRoll (Virodad::PianoRollNoteList notes)
    {
        auto& roll = shell->getPianoRoll().getRoll();
        roll.setNotes (std::move (notes));
        ASSERT_TRUE (roll.onNotesChanged != nullptr);
        roll.onNotesChanged();
    }
};
} // namespace

TEST_F (PianoRollShell, AFirstEditWithNoClipMakesTrackNotesOnAnInstrumentTrackOnly)
{
    auto& store = shell->getStore();
    const int drums = addTrack (VirodadStore::TrackState::Type::Drums);
    shell->selectTrack (drums);
    // A drum track takes no notes clip, so this edit must leave the store without clips.
    editInRoll ({note (60, 0.0, 1.0)});
    EXPECT_TRUE (store.getState().contents.empty());

    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    shell->selectTrack (keys);
    // The roll must show no clip here; otherwise the edit below would go to that clip and no new
    // one would be made.
    ASSERT_EQ (shell->getPianoRoll().getContent(), 0);
    // The later note ends at 2.25, which is where the clip length of 3 beats checked below comes
    // from.
    editInRoll ({note (60, 0.0, 1.0), note (64, 1.0, 2.25)});
    ASSERT_EQ (store.getState().contents.size(), 1u);
    const auto& clip = store.getState().contents.begin()->second;
    EXPECT_EQ (clip.name, "Track Notes");
    EXPECT_EQ (clip.trackIndex, keys);
    EXPECT_DOUBLE_EQ (clip.startBeat, 0.0);
    EXPECT_DOUBLE_EQ (clip.lengthBeats, 3.0);
    EXPECT_EQ (clip.notesData.size(), 2);
    // Index 0 of the undo labels is the newest step.
    EXPECT_EQ (store.getUndoLabels()[0], "Create notes clip");
    EXPECT_EQ (shell->getPianoRoll().getContent(), clip.id) << "the roll now edits the new clip";
    EXPECT_EQ (shell->getPianoRoll().getRoll().getNotes().size(), 2u);

    // The next edit goes to that clip as an ordinary notes edit.
    editInRoll ({note (60, 0.0, 1.0)});
    // Still one clip, now with one note instead of two: the edit replaced the clip's notes and did
    // not add to them.
    EXPECT_EQ (store.getState().contents.size(), 1u);
    EXPECT_EQ (store.getState().contents.begin()->second.notesData.size(), 1);
}

TEST_F (PianoRollShell, AnEditWithNoClipShownLeavesTheTracksClipsAsTheyWere)
{
    // With no clip the roll shows the whole track at its song beats; written
    // into one clip those notes would double the others and shift by its start.
    auto& store = shell->getStore();
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    shell->selectTrack (keys);
    // Note starts count from the clip's start, so this note sounds at song beat 4 and the one in
    // "Chorus", 1 beat into a clip at 12, at song beat 13.
    shell->createAiClipAtBeat (keys, 4.0, "Verse", juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])"), 4.0);
    shell->createAiClipAtBeat (keys, 12.0, "Chorus", juce::JSON::parse (R"([{"note": 67, "start": 1, "duration": 1}])"), 4.0);
    ASSERT_EQ (store.getState().contents.size(), 2u);
    // Both the selection and the active clip have to go before the load, as either could give the
    // edit a clip to write to.
    store.dispatch (VirodadStore::DeselectAllAction{VirodadStore::makeActionUndoInfo ("Deselect all", false, false)});
    shell->clearActiveContent();
    shell->loadSelectedClipIntoPianoRoll();
    VirodadTest::pumpMessages (20);
    ASSERT_EQ (shell->getPianoRoll().getContent(), 0);
    const auto shown = shell->getPianoRoll().getRoll().getNotes();
    ASSERT_EQ (shown.size(), 2u) << "both clips' notes at their song beats";
    const auto undoSteps = store.getUndoLabels().size();
    // A copy, not a reference, because the store's contents are compared with it after the edit.
    const auto before = store.getState().contents;

    auto edited = shown;
    // A third note on top of the two shown. When the roll is back at two notes below, it has been
    // filled again from the track and the refused note is gone.
    edited.push_back (note (62, 8.0, 9.0));
    editInRoll (edited);
    VirodadTest::pumpMessages (5);
    EXPECT_EQ (store.getUndoLabels().size(), undoSteps) << "nothing written";
    ASSERT_EQ (store.getState().contents.size(), 2u);
    // The notes are compared as JSON text because juce::var compares objects by identity, not by
    // their properties.
    for (const auto& [id, clip] : before)
        EXPECT_EQ (juce::JSON::toString (store.getState().findContent (id)->notesData, true), juce::JSON::toString (clip.notesData, true));
    EXPECT_EQ (shell->getStatusLabel().getText(), "Select a clip to edit its notes");
    EXPECT_EQ (shell->getPianoRoll().getRoll().getNotes().size(), 2u) << "the roll shows the track as it is";
}

TEST_F (PianoRollShell, AClipOpenedInTheRollScrollsToItsNotes)
{
    // The shell is set as content before the bounds, so it is laid out to the window's size and
    // the roll's viewport gets a height. The window does not own the shell; the fixture does.
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setContentNonOwned (shell.get(), false);
    window.setBounds (0, 0, 1600, 1000);
    window.setVisible (true);
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    shell->createAiClipAtBeat (keys, 0.0, "High", juce::JSON::parse (R"([{"note": 110, "start": 0, "duration": 1},
                                                                         {"note": 112, "start": 1, "duration": 1}])"), 4.0);
    auto& roll = shell->getPianoRoll();
    VirodadTest::pumpMessages (300);
    auto& viewport = roll.getViewport();
    ASSERT_GT (viewport.getViewHeight(), 0);
    // A row is 8 pixels high times the vertical zoom, and at least 1.
    const double row = std::max (1.0, roll.getRoll().getVerticalZoom() * 8.0);
    // Pitch 127 is the top row, and 111 lies between the two notes. It is 16 rows down, which is y
    // = 128 at a zoom of 1.
    const int y = juce::roundToInt ((127 - 111) * row);
    EXPECT_GE (y, viewport.getViewPositionY());
    EXPECT_LT (y, viewport.getViewPositionY() + viewport.getViewHeight()) << "the notes are in view";
    // The shell outlives this local window, so it is taken out before the window is destroyed.
    window.clearContentComponent();
}

TEST_F (PianoRollShell, TheBottomPanelTakesTheHeightAskedOrItsTabsNaturalOne)
{
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setContentNonOwned (shell.get(), false);
    window.setBounds (0, 0, 1600, 1000);
    window.setVisible (true);
    VirodadTest::pumpMessages (100);
    shell->applyLoadedViewSettings();
    auto& bottom = shell->getBottomTabs();
    // The bottom panel and the arrangement share this height: what one gains the other loses, so
    // the sum serves as the reference for the checks below.
    const int shared = bottom.getHeight() + shell->getArrangementPanel().getHeight();

    shell->setBottomPanelHeight (300);
    EXPECT_EQ (bottom.getHeight(), 300);
    EXPECT_EQ (shell->getArrangementPanel().getHeight(), shared - 300);

    // The fitted height follows the current tab, so the Mixer is brought to the front first. The
    // tab bar's own depth comes on top of the tab's height.
    bottom.setCurrentTabIndex (bottom.indexOfTab ("Mixer"));
    shell->fitBottomPanelToContent();
    EXPECT_EQ (bottom.getHeight(), bottom.getTabBarDepth() + 438);

    // More than there is: the asked arrangement height is 0, which the layout holds at its least.
    shell->setBottomPanelHeight (5000);
    EXPECT_EQ (shell->getArrangementPanel().getHeight(), 100);
    EXPECT_EQ (bottom.getHeight(), shared - 100);
    window.clearContentComponent();
}

// The engine's selected flags are read in track and clip order, whatever order
// the store's selection lists them in; the clip's track becomes the selected one.
TEST_F (PianoRollShell, AnEditWithNoClipShownGoesToTheFirstSelectedClipInTrackOrder)
{
    auto& store = shell->getStore();
    const int first = addTrack (VirodadStore::TrackState::Type::Instrument);
    const int second = addTrack (VirodadStore::TrackState::Type::Instrument);
    // Both clips start with this single note, so the note counts at the end tell which of them was
    // edited.
    const auto one = juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])");
    // "Later" comes first by creation, by start beat and in the selection list below. Only the
    // order of the tracks puts "Earlier" ahead, so no other order can pass this test.
    shell->createAiClipAtBeat (second, 0.0, "Later", one, 4.0);
    shell->createAiClipAtBeat (first, 8.0, "Earlier", one, 4.0);
    // The ids are looked up by name, with 0 standing for a clip that was not found.
    juce::int64 later = 0, earlier = 0;
    for (const auto& [id, c] : store.getState().contents)
        (c.name == "Later" ? later : earlier) = id;
    ASSERT_NE (later, 0);
    ASSERT_NE (earlier, 0);

    store.dispatch (VirodadStore::SelectContentsAction{{later, earlier},
                                                       VirodadStore::makeActionUndoInfo ("Select clips", false, false)});
    VirodadTest::pumpMessages (20);
    // The other track is made current, so that the change to the first track seen below can only
    // come from the edit.
    shell->selectTrack (second);
    shell->clearActiveContent();
    // With no active clip and none in the roll, the selection is all the edit has to go by.
    shell->getPianoRoll().setContent (0);
    ASSERT_EQ (shell->getPianoRoll().getContent(), 0);

    editInRoll ({note (72, 0.0, 1.0), note (74, 1.0, 2.0), note (76, 2.0, 3.0)});
    EXPECT_EQ (store.getState().findContent (earlier)->notesData.size(), 3);
    EXPECT_EQ (store.getState().findContent (later)->notesData.size(), 1);
    EXPECT_EQ (shell->getCurrentTrackIndex(), first);
    EXPECT_EQ (shell->getArrangementPanel().getActiveContentId(), earlier);
    EXPECT_EQ (shell->getArrangementPanel().getActiveContentTrack(), first);
}

// Edits of the clip the roll shows are mergeable "Edit notes" steps: quick
// ones on one clip fold into one undo step, a labelled one keeps its label.
TEST_F (PianoRollShell, EditsOfTheShownClipAreMergeableNoteSteps)
{
    auto& store = shell->getStore();
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    shell->createAiClipAtBeat (keys, 0.0, "Shown", juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])"), 4.0);
    VirodadTest::pumpMessages (20);
    const auto shown = shell->getPianoRoll().getContent();
    ASSERT_NE (shown, 0);
    // Counted after the clip was made, so its own undo step is not part of the comparison.
    const auto before = store.getUndoLabels().size();

    editInRoll ({note (60, 0.0, 1.0), note (62, 1.0, 2.0)});
    // The second edit follows without a pause, so it joins the first one's undo step while the
    // clip takes the newer list of three notes.
    editInRoll ({note (60, 0.0, 1.0), note (62, 1.0, 2.0), note (64, 2.0, 3.0)});
    EXPECT_EQ (store.getState().findContent (shown)->notesData.size(), 3);
    ASSERT_EQ (store.getUndoLabels().size(), before + 1) << "the two quick edits are one step";
    EXPECT_EQ (store.getUndoLabels()[0], "Edit notes");
}
