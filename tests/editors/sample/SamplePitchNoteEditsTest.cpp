/*
 * Drives the sample editor's pitch view over an analysed 330 Hz tone and checks how note edits are
 * previewed, stored and shown. The fixture collects what onPitchEditsChanged reports, so a changed
 * note with no new record is a preview and one more record is a commit. Edits enter through knobs,
 * commands, keys, drags, menu ids and direct calls, and all act on the editor's own note list,
 * which the tests read back. Analysis runs in the background, so its result and posted button
 * clicks need the message loop to run before they can be checked.
 */
#include "editors/sample/SampleEditorFixture.h"
#include "engine/pitch/PitchAnalysisCache.h"
#include "widgets/NoteNaming.h"

#include <gtest/gtest.h>

using namespace VirodadTest;
using Virodad::SampleEditorContainer;

namespace
{
// Two seconds of a held tone, analysed in the pitch view, every note selected.
struct NoteFixture : SampleEditorFixture
{
    // One entry per commit; a void entry means the clip's correction was cleared altogether.
    std::vector<juce::var> records;
    std::vector<juce::String> statuses;

    NoteFixture()
    {
        // The callbacks are set before the analysis runs, so a record or status sent by analysing
        // or selecting would also be caught. The knob test relies on this when it expects no
        // records after its first drag steps.
        loadHeldTone (330.0);
        editor.onPitchEditsChanged = [this] (auto, const juce::var& r) { records.push_back (r); };
        // Empty messages are dropped, so clearing the status line does not upset tests that
        // compare the whole list.
        editor.onStatusMessage = [this] (const juce::String& s) { if (s.isNotEmpty()) statuses.push_back (s); };
        analyseInPitchView();
        editor.selectAllNotes();
    }
    // The index is not checked, which is why the tests first assert that the analysis found a
    // note.
    const Virodad::PitchRenderPlan::Note& note (size_t i) { return editor.getPitchNotes()[i]; }
};
} // namespace

TEST (SamplePitchKnobs, ADragPreviewsAndCommitsOnceAtItsEnd)
{
    NoteFixture f;
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    auto& strength = f.editor.getPitchKnob (0);
    // The drag callbacks are called by hand because setValue alone makes no mouse gesture. Without
    // onDragStart each setValue would count as a change of its own and commit at once, as the
    // click case below does.
    strength.onDragStart();
    for (const double v : {0.9, 0.7, 0.5})
        strength.setValue (v, juce::sendNotificationSync);
    EXPECT_TRUE (f.records.empty()) << "the drag only previews";
    // The note already holds the last previewed value although nothing was recorded.
    EXPECT_FLOAT_EQ (f.note (0).strength, 0.5f);
    strength.onDragEnd();
    ASSERT_EQ (f.records.size(), 1u);

    // A drag that ends where it began reports nothing.
    strength.onDragStart();
    // The first drag left the strength at 0.5, so 0.8 and back to 0.5 ends on the committed value
    // and the count stays at 1.
    strength.setValue (0.8, juce::sendNotificationSync);
    strength.setValue (0.5, juce::sendNotificationSync);
    strength.onDragEnd();
    EXPECT_EQ (f.records.size(), 1u);

    // A click or key change commits at once.
    f.editor.getPitchKnob (2).setValue (0.6, juce::sendNotificationSync);
    EXPECT_EQ (f.records.size(), 2u);
    EXPECT_FLOAT_EQ (f.note (0).flatten, 0.6f);

    // Retune is the clip's: once per drag, at its end.
    auto& retune = f.editor.getPitchKnob (1);
    retune.onDragStart();
    retune.setValue (150.0, juce::sendNotificationSync);
    retune.setValue (200.0, juce::sendNotificationSync);
    EXPECT_EQ (f.records.size(), 2u);
    retune.onDragEnd();
    ASSERT_EQ (f.records.size(), 3u);
    // The fallback of 0.0 makes a record without the property fail the check. The value is that of
    // the last step, 200, not the 150 passed on the way.
    EXPECT_DOUBLE_EQ ((double)f.records.back().getProperty ("retuneMs", 0.0), 200.0);
}

TEST (SamplePitchNotes, NudgeDragAndResetReportTheirRecords)
{
    NoteFixture f;
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    auto& commands = f.editor.getCommands();
    EXPECT_TRUE (commands.execute ("sample.pitchNudgeUp").succeeded);
    // One nudge is a semitone, 100 cents.
    EXPECT_FLOAT_EQ (f.note (0).offsetCents, 100.0f);
    EXPECT_EQ (f.records.size(), 1u);
    // The down key undoes the nudge through the key path and commits as well, which makes the
    // second record counted below.
    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_FLOAT_EQ (f.note (0).offsetCents, 0.0f);
    f.editor.setSelectedPitchNotes ({});
    EXPECT_FALSE (commands.execute ("sample.pitchNudgeUp").succeeded) << "nothing selected: the key goes elsewhere";
    EXPECT_EQ (f.records.size(), 2u);

    f.editor.selectAllNotes();
    // With true as its second argument the call is a step of a drag still under way: the note
    // moves and nothing is recorded. The offset stops at 1200 cents, one octave.
    f.editor.dragSelectedPitchNotes (40.0f, true);
    f.editor.dragSelectedPitchNotes (2000.0f, true);
    EXPECT_FLOAT_EQ (f.note (0).offsetCents, 1200.0f) << "clamped";
    EXPECT_EQ (f.records.size(), 2u);
    // Aborting brings back the offset from before the drag, here 0, and adds no record: the count
    // only reaches 3 with the finished drag below.
    f.editor.abortPitchNoteDrag();
    EXPECT_FLOAT_EQ (f.note (0).offsetCents, 0.0f);
    f.editor.dragSelectedPitchNotes (30.0f, true);
    // The distance is measured from the start of the drag, not from the last step: 30 then -70
    // gives -70, where adding them up would give -40. The false ends the drag and commits it.
    f.editor.dragSelectedPitchNotes (-70.0f, false);
    ASSERT_EQ (f.records.size(), 3u);
    EXPECT_FLOAT_EQ (f.note (0).offsetCents, -70.0f);
    f.editor.dragSelectedPitchNotes (0.0f, false); // a drag that never moved
    EXPECT_EQ (f.records.size(), 3u);

    // With every note selected a reset clears the clip's correction.
    f.editor.getPitchActionButton (1).triggerClick();
    // triggerClick posts the click as a message, so the reset has not happened until the message
    // loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (f.records.size(), 4u);
    EXPECT_TRUE (f.records.back().isVoid());
    EXPECT_FLOAT_EQ (f.note (0).offsetCents, 0.0f);
}

TEST (SamplePitchNotes, NoEditsWhileAnAnalysisOfTheShownAudioIsPending)
{
    NoteFixture f;
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    // Other audio pushes the clip's contour out of the cache, so coming back
    // to the pitch view analyses it again while the old notes still show.
    for (int i = 0; i < (int)PitchAnalysisCache::capacity; ++i)
        PitchAnalysisCache::instance().store (-1000 - i, "other", std::make_shared<Virodad::PitchContour>());
    // Selector id 1 is the waveform and 3 the pitch view. Leaving and coming back makes the editor
    // look for the contour again, and the filled cache no longer has it.
    f.editor.getViewSelector().setSelectedId (1, juce::sendNotificationSync);
    f.editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    f.editor.selectAllNotes();
    auto& commands = f.editor.getCommands();
    EXPECT_FALSE (commands.execute ("sample.pitchNudgeUp").succeeded) << "the analysis has not been taken in yet";
    EXPECT_FLOAT_EQ (f.note (0).offsetCents, 0.0f);
    EXPECT_TRUE (f.records.empty());

    // The wait is bounded at 20 seconds, so an analysis that never ends cannot hang the test run;
    // the nudge below would then fail instead.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while (f.editor.isPitchAnalysisRunning() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Selected afresh because the finished analysis may have replaced the notes that were selected
    // before.
    f.editor.selectAllNotes();
    EXPECT_TRUE (commands.execute ("sample.pitchNudgeUp").succeeded);
    EXPECT_FLOAT_EQ (f.note (0).offsetCents, 100.0f);
}

TEST (SamplePitchNoteMenu, ItemsFollowTheSelectionAndActOnIt)
{
    NoteFixture f;
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    // A copy, so the made-up pitch and target shape the menu without touching the editor's note.
    // 440 Hz is MIDI 69 (A4) and the target 70 is A#4, which keeps sung pitch and target apart in
    // the checks.
    auto first = f.note (0);
    first.medianF0 = 440.0;
    first.targetMidi = 70;
    const auto texts = [] (const juce::PopupMenu& menu)
    {
        // Each item becomes its id, then * if ticked, - if disabled, a space and the text. The
        // iterator also walks submenus, so the target notes are found wherever they are nested.
        juce::StringArray out;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            out.add (juce::String (it.getItem().itemID) + (it.getItem().isTicked ? "*" : "")
                     + (it.getItem().isEnabled ? "" : "-") + " " + it.getItem().text);
        return out;
    };
    const int chromatic = Virodad::pitchScaleMask ("chromatic", 0);
    const auto one = texts (SampleEditorContainer::makePitchNoteMenu (first, 1, true, chromatic));
    EXPECT_TRUE (one.contains ("3 Split note (automatic)"));
    EXPECT_TRUE (one.contains ("4 Merge with next note"));
    // Target items have the id 200 plus the MIDI note, so 270 is note 70, ticked as the current
    // target. The list is centred on the sung note 69, not the target: 69 - 7 = 62 (D4) up to 69 +
    // 7 = 76 (E5).
    EXPECT_TRUE (one.contains ("270* A#4")) << one.joinIntoString ("\n");
    EXPECT_TRUE (one.contains ("276 E5"));
    EXPECT_TRUE (one.contains ("262 D4"));
    EXPECT_FALSE (one.contains ("261 C#4")) << "seven each way";
    EXPECT_TRUE (one.contains ("100 Auto (nearest scale tone: A4)"));
    // With two notes, reset and remove name the count, while split and merge need a single note
    // and are disabled.
    const auto two = texts (SampleEditorContainer::makePitchNoteMenu (first, 2, true, chromatic));
    EXPECT_TRUE (two.contains ("1 Reset note (2 notes)"));
    EXPECT_TRUE (two.contains ("2 Remove note (2 notes) (treat as unvoiced)"));
    EXPECT_TRUE (two.contains ("3- Split note (automatic)")) << "shown, disabled";
    EXPECT_TRUE (two.contains ("4- Merge with next note"));
    // Three octaves is the upper limit, so a further shift up is disabled. Passing false as the
    // third argument disables the merge even for a single note.
    first.detectionOctaveShift = 3;
    const auto top = texts (SampleEditorContainer::makePitchNoteMenu (first, 1, false, chromatic));
    EXPECT_TRUE (top.contains ("5- Detection: octave up")) << top.joinIntoString ("\n");
    EXPECT_TRUE (top.contains ("4- Merge with next note"));
    // A sharp between two tones of C major: the nearer one, not the rounded pitch.
    first.detectionOctaveShift = 0;
    // Rounding first would give 66 (F#4), equally far from F4 and G4. The unrounded 65.53 lies
    // 0.53 from F4 and 1.47 from G4, so F4 wins.
    first.medianF0 = 360.0; // MIDI 65.53
    EXPECT_TRUE (texts (SampleEditorContainer::makePitchNoteMenu (first, 1, true, Virodad::pitchScaleMask ("major", 0)))
                     .contains ("100 Auto (nearest scale tone: F4)"));

    const int id = f.note (0).id;
    f.editor.handlePitchNoteMenu (id, 260);
    EXPECT_EQ (f.note (0).targetMidi, 60);
    f.editor.handlePitchNoteMenu (id, 5);
    EXPECT_EQ (f.note (0).detectionOctaveShift, 1);
    f.editor.handlePitchNoteMenu (id, 100);
    // -1 stands for no chosen target, which is what the automatic item sets.
    EXPECT_EQ (f.note (0).targetMidi, -1);
    const auto reports = f.records.size();
    EXPECT_EQ (reports, 3u);
    f.editor.handlePitchNoteMenu (id, 400); // out of range: nothing
    EXPECT_EQ (f.records.size(), reports);

    // Split a long note, then merge it back.
    f.editor.setSelectedPitchNotes ({id});
    const auto count = f.editor.getPitchNotes().size();
    const auto end = f.note (0).endSample;
    f.editor.handlePitchNoteMenu (id, 3);
    ASSERT_EQ (f.editor.getPitchNotes().size(), count + 1);
    // 400 samples are 50 ms at 8 kHz.
    EXPECT_GE (f.note (0).endSample - f.note (0).startSample, 400) << "50 ms each side";
    EXPECT_EQ (f.note (1).startSample, f.note (0).endSample);
    EXPECT_EQ (f.note (1).endSample, end);
    // The same id still works because the first part of a split keeps it; merging joins it with
    // the part that follows.
    f.editor.handlePitchNoteMenu (id, 4);
    ASSERT_EQ (f.editor.getPitchNotes().size(), count);
    EXPECT_EQ (f.note (0).endSample, end);

    // A note too short for two halves of 50 ms is left whole.
    f.editor.getPitchNotes()[0].endSample = f.note (0).startSample + 700;
    f.editor.handlePitchNoteMenu (id, 3);
    EXPECT_EQ (f.editor.getPitchNotes().size(), count);
    // This list goes back to the fixture's start, so the earlier menu actions must not have sent a
    // status either.
    EXPECT_EQ (f.statuses, std::vector<juce::String> {"Pitch: note too short to split"});

    // Removing the selected notes.
    f.editor.selectAllNotes();
    // The clicked note belongs to the selection, so the removal takes every selected note and not
    // just this one.
    f.editor.handlePitchNoteMenu (id, 2);
    EXPECT_TRUE (f.editor.getPitchNotes().empty());
}

TEST (SamplePitchNoteEdits, SnappingAndTheTunerReadOutFollowTheSelectedNote)
{
    NoteFixture f;
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    const int id = f.note (0).id;
    f.editor.setSelectedPitchNotes ({id});
    auto& readout = f.editor.getTunerReadout();
    EXPECT_TRUE (readout.isVisible());
    EXPECT_EQ (readout.getText(), "Sung: E4, in tune"); // 330 Hz is 2 cents above E4

    f.statuses.clear();
    f.editor.snapNotesToScale ({id});
    EXPECT_EQ (f.note (0).targetMidi, 64);
    ASSERT_EQ (f.statuses, std::vector<juce::String> {"Pitch: snapped 1 note(s) to the nearest scale tone"});
    const auto commits = f.records.size();
    // The target is already 64, so the second snap sends a status but no record.
    f.editor.snapNotesToScale ({id});
    EXPECT_EQ (f.records.size(), commits) << "nothing moved, nothing committed";
    EXPECT_EQ (f.statuses.back(), "Pitch: already on the nearest scale tone");

    struct Case
    {
        int target;
        float offsetCents;
        int octaveShift;
        const char* text;
    };
    // The part after the arrow needs a target or an offset. An octave shift alone corrects the
    // detected note, so E4 simply reads as E5; with target 67 and -20 cents the text is G4 -20c.
    const Case cases[] = {
        {64, 0.0f, 0, "Sung: E4, in tune  ->  tuned to E4"},
        {64, 30.0f, 0, "Sung: E4, in tune  ->  tuned to E4 +30c"},
        {67, -20.0f, 0, "Sung: E4, in tune  ->  tuned to G4 -20c"},
        {-1, 0.0f, 1, "Sung: E5, in tune"},
    };
    for (const auto& c : cases)
    {
        // Fields written straight into the note do not refresh the read-out, hence the explicit
        // update below.
        auto& n = f.editor.getPitchNotes()[0];
        n.targetMidi = c.target;
        n.offsetCents = c.offsetCents;
        n.detectionOctaveShift = c.octaveShift;
        f.editor.updateTunerReadout();
        EXPECT_EQ (readout.getText(), c.text);
    }
    // The second id belongs to no note; the text counts the selected ids.
    f.editor.setSelectedPitchNotes ({id, id + 1000});
    EXPECT_EQ (readout.getText(), "2 notes selected");
    f.editor.setSelectedPitchNotes ({});
    EXPECT_FALSE (readout.isVisible()) << "an empty read-out is hidden";
    f.editor.setSelectedPitchNotes ({id});
    f.editor.getViewSelector().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (readout.isVisible()) << "only the pitch view shows it";
}

// The note menu names notes as the read-out and the lane do (MIDI 60 = C4),
// whatever the middle-C setting gives the rest of the program.
TEST (SamplePitchNoteMenu, NamesNotesAsTheReadOutDoesUnderAnyMiddleCSetting)
{
    NoteFixture f;
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    const int id = f.note (0).id;
    f.editor.setSelectedPitchNotes ({id});
    // The numbering is shared by the whole program, so a destructor puts it back even when a
    // failed ASSERT leaves the test early.
    struct Restore
    {
        ~Restore() { Virodad::NoteNaming::setOctaveNumbering ("C4"); }
    } restore;
    // Under this setting MIDI 60 is C3 elsewhere, so a name taken from it would make the sung note
    // E3.
    Virodad::NoteNaming::setOctaveNumbering ("C3");
    f.editor.updateTunerReadout();
    EXPECT_EQ (f.editor.getTunerReadout().getText(), "Sung: E4, in tune");

    juce::StringArray items;
    const auto menu = SampleEditorContainer::makePitchNoteMenu (f.note (0), 1, true, Virodad::pitchScaleMask ("chromatic", 0));
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_TRUE (items.contains ("264 E4")) << items.joinIntoString ("\n");
    EXPECT_TRUE (items.contains ("100 Auto (nearest scale tone: E4)"));
    EXPECT_TRUE (items.contains ("271 B4"));
}

// Correct-all tunes an unedited note only while the clip's correction is on.
TEST (SamplePitchNoteEdits, TheReadOutShowsCorrectAllOnlyWhileTheCorrectionIsOn)
{
    NoteFixture f;
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    const int id = f.note (0).id;
    auto& readout = f.editor.getTunerReadout();
    for (const bool enabled : {false, true})
    {
        Virodad::PitchRenderPlan plan;
        plan.enabled = enabled;
        plan.correctAll = true;
        plan.strength = 1.0f;
        // The plan goes straight into the clip, so the editor has to reload before it can show it.
        // The note has no target of its own; the arrow can only come from correctAll, and needs
        // enabled as well.
        f.clip.pitchEdits = plan.toVar();
        f.editor.reloadContent();
        f.editor.setSelectedPitchNotes ({id});
        EXPECT_EQ (readout.getText(), juce::String (enabled ? "Sung: E4, in tune  ->  tuned to E4" : "Sung: E4, in tune")) << enabled;
    }
}

TEST (SamplePitchNoteEdits, OctaveShiftsStopAtThreeOctavesAndCommitOnlyAChange)
{
    NoteFixture f;
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    const int id = f.note (0).id;
    const auto before = f.records.size();
    for (int i = 0; i < 5; ++i)
        f.editor.shiftNotesOctave ({id}, -1);
    // The shifts run -1, -2, -3 and then stop, so five calls leave three records.
    EXPECT_EQ (f.note (0).detectionOctaveShift, -3);
    EXPECT_EQ (f.records.size(), before + 3);
    f.editor.shiftNotesOctave ({id + 1000}, 1); // no such note
    EXPECT_EQ (f.records.size(), before + 3);
}
