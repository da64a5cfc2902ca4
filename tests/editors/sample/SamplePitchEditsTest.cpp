/*
 * Checks how a pitch analysis becomes edit records, MIDI notes and control states. PitchFixture
 * loads a held tone, collects the records the editor reports and has the tone analysed. The tests
 * then select notes, turn knobs or press buttons, pump the message loop so that the clicks arrive,
 * and read the records, notes and knobs. Selecting comes before turning a knob, because it loads
 * the first note's values onto the knobs. Several tests change the audio under a finished
 * analysis, after which its notes must be neither edited nor reported.
 */
#include "editors/sample/SampleEditorFixture.h"

#include <gtest/gtest.h>

using namespace VirodadTest;
using Virodad::SampleEditorContainer;

namespace
{
// A held tone at the given pitch, analysed in the pitch view.
struct PitchFixture : SampleEditorFixture
{
    std::vector<juce::var> records;

    explicit PitchFixture (double hz)
    {
        loadHeldTone (hz);
        // Hooked up before the analysis starts, so a record sent by the analysis itself would be
        // caught and fail the tests that expect none.
        editor.onPitchEditsChanged = [this] (auto, const juce::var& r) { records.push_back (r); };
        analyseInPitchView();
    }
};
} // namespace

TEST (SamplePitchEdits, ApplyReportsOneRecordThatReadsBack)
{
    PitchFixture f (440.0);
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    // Set without a notification, so that only the button press can lead to a record.
    f.editor.getPitchKnob (0).setValue (0.6, juce::dontSendNotification);
    f.editor.getPitchActionButton (0).triggerClick();
    // triggerClick posts its click as a message, so nothing has happened until the loop runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (f.records.empty()) << "no note is selected";

    f.editor.getCommands().execute ("sample.selectAll");
    // Selecting shows the first note's own values; the knob is turned after it.
    f.editor.getPitchKnob (0).setValue (0.6, juce::dontSendNotification);
    // Combo box ids start at 1 because 0 means nothing selected, so the key's id is its root plus
    // one: id 3 is root 2.
    f.editor.getKeySelector().setSelectedId (3, juce::dontSendNotification); // D
    f.editor.getScaleSelector().setSelectedId (2, juce::dontSendNotification); // major
    f.editor.getPitchActionButton (0).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (f.records.size(), 1u);

    const auto plan = Virodad::parsePitchEdits (f.records[0]);
    EXPECT_TRUE (plan.enabled);
    EXPECT_EQ (plan.keyRoot, 2);
    EXPECT_EQ (plan.scaleId, "major");
    // The signature ties the record to the audio that was analysed.
    EXPECT_EQ (plan.renderSignature, f.clip.processingSignature());
    ASSERT_EQ (plan.notes.size(), f.editor.getPitchNotes().size());
    for (const auto& n : plan.notes)
    {
        EXPECT_FLOAT_EQ (n.strength, 0.6f);
        // 440 Hz is MIDI note 69. D major contains A, so the target is the note itself.
        EXPECT_EQ (n.autoTargetMidi, 69) << "A is in D major";
        EXPECT_NEAR (n.medianF0, 440.0, 5.0);
    }
    EXPECT_EQ (f.editor.currentScaleMask(), Virodad::pitchScaleMask ("major", 2));
}

TEST (SamplePitchEdits, ScaleTargetsAndMidiNotes)
{
    // One semitone above 440 Hz is about 466.16 Hz, MIDI note 70.
    PitchFixture f (440.0 * std::pow (2.0, 1.0 / 12.0)); // A#4
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    std::vector<SampleEditorContainer::PitchMidiNoteSpec> midi;
    f.editor.onCreateMidiTrack = [&] (auto, const auto& notes) { midi = notes; };
    f.editor.selectAllNotes();
    f.editor.createMidiTrackFromSelectedNotes();
    ASSERT_FALSE (midi.empty());
    EXPECT_EQ (midi[0].midiNote, 70) << "chromatic keeps the sung note";
    EXPECT_LT (midi[0].startSeconds, midi[0].endSeconds);

    f.editor.getKeySelector().setSelectedId (1, juce::dontSendNotification); // C
    f.editor.getScaleSelector().setSelectedId (2, juce::dontSendNotification); // major: no A#
    f.editor.createMidiTrackFromSelectedNotes();
    // A# lies midway between A (69) and B (71), so a slight deviation in the measured pitch
    // decides which one is nearer. Both are accepted.
    EXPECT_TRUE (midi[0].midiNote == 69 || midi[0].midiNote == 71) << midi[0].midiNote;

    // getPitchNotes gives access to the editor's own notes, so the change takes effect in the next
    // call.
    f.editor.getPitchNotes()[0].targetMidi = 60;
    f.editor.createMidiTrackFromSelectedNotes();
    EXPECT_EQ (midi[0].midiNote, 60) << "an explicit target wins";
    f.editor.getPitchNotes()[0].targetMidi = 127;
    // 500 cents are five semitones, which would make 132.
    f.editor.getPitchNotes()[0].offsetCents = 500.0f;
    f.editor.createMidiTrackFromSelectedNotes();
    EXPECT_EQ (midi[0].midiNote, 127) << "above the MIDI range is written as 127";
}

TEST (SamplePitchEdits, HardWithoutSelectionOnlySetsRetuneAndAStaleAnalysisReportsNothing)
{
    PitchFixture f (440.0);
    f.editor.getStyleButton (2).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // 80 is the retune time the knob showed before; without a selected note the press leaves it
    // alone.
    EXPECT_DOUBLE_EQ (f.editor.getPitchKnob (1).getValue(), 80.0) << "the styles wait for a selected note";
    EXPECT_TRUE (f.records.empty());
    f.editor.selectAllNotes();
    f.editor.getStyleButton (2).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_DOUBLE_EQ (f.editor.getPitchKnob (1).getValue(), 0.0);
    // Drops what the style press reported, so that the check below sees only what the commit does.
    f.records.clear();

    f.editor.selectAllNotes();
    // Rendering another operation changes the processing signature, while the editor still holds
    // the notes of the old audio.
    f.clip.sampleEditOps = {{SampleEditOp::reverse, 0, 0, 0, 0}}; // the audio changed under the analysis
    f.clip.rebuildProcessedAudio();
    const int before = f.editor.getPitchRequest();
    f.editor.commitPitchEdits();
    EXPECT_TRUE (f.records.empty());
    // The commit raises the request number by one, which shows that it asked for a fresh analysis.
    EXPECT_EQ (f.editor.getPitchRequest(), before + 1) << "analysed again instead";
}

// A style button pressed after the audio changed under the analysis (before
// the toolbar caught up) leaves the notes of the old audio as they were.
TEST (SamplePitchEdits, AStyleAppliedOnAStaleAnalysisChangesNoNote)
{
    PitchFixture f (440.0);
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    f.editor.selectAllNotes();
    // Copied by value, as the notes themselves are what the style could change.
    std::vector<float> before;
    for (const auto& n : f.editor.getPitchNotes())
        before.push_back (n.strength);

    f.clip.sampleEditOps = {{SampleEditOp::reverse, 0, 0, 0, 0}};
    f.clip.rebuildProcessedAudio();
    f.editor.getStyleButton (0).triggerClick(); // "Natural": strength 0.8
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    ASSERT_EQ (f.editor.getPitchNotes().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ (f.editor.getPitchNotes()[i].strength, before[i]) << "note " << i;
    EXPECT_TRUE (f.records.empty());
    // Ends any analysis still running before the fixture goes out of scope.
    f.editor.cancelPitchAnalysis();
}

TEST (SamplePitchEdits, ThePitchControlsWorkOnlyOnAFreshAnalysisInThePitchView)
{
    SampleEditorFixture f;
    juce::AudioBuffer<float> tone (1, 16000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.4f * (float)std::sin (juce::MathConstants<double>::twoPi * 330.0 * i / fixtureRate));
    f.clip.setSourceAudio (tone, fixtureRate);
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();
    int enabledCalls = 0;
    f.editor.onPitchControlsEnabled = [&] { ++enabledCalls; };
    // Counts four knobs, three action buttons, three style buttons and the two selectors.
    const auto controlsEnabled = [&]
    {
        int on = 0;
        for (int i = 0; i < 4; ++i)
            on += f.editor.getPitchKnob (i).isEnabled() ? 1 : 0;
        for (int i = 0; i < 3; ++i)
            on += (f.editor.getPitchActionButton (i).isEnabled() ? 1 : 0) + (f.editor.getStyleButton (i).isEnabled() ? 1 : 0);
        on += (f.editor.getKeySelector().isEnabled() ? 1 : 0) + (f.editor.getScaleSelector().isEnabled() ? 1 : 0);
        return on; // 12 when all are on
    };
    EXPECT_EQ (controlsEnabled(), 0) << "the waveform view";

    f.editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    // The analysis finishes in the background and reports through the message loop, so the test
    // pumps in short turns and gives up after 20 seconds.
    while (f.editor.getShownContour() == nullptr && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    EXPECT_EQ (controlsEnabled(), 2) << "key and scale; the note controls wait for a selection";
    EXPECT_EQ (enabledCalls, 0);
    f.editor.selectAllNotes();
    EXPECT_EQ (controlsEnabled(), 12);
    EXPECT_EQ (enabledCalls, 1);
    // A refresh that changes no state must not call the hook again.
    f.editor.updateToolbarState();
    EXPECT_EQ (enabledCalls, 1) << "told on the change only";

    // Leaving the view, and the audio changing under the analysis, switch them off.
    f.editor.getViewSelector().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (controlsEnabled(), 0);
    f.editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    // Nothing is selected or analysed anew here: the notes and their selection outlast the visit
    // to the waveform view.
    EXPECT_EQ (controlsEnabled(), 12);
    EXPECT_EQ (enabledCalls, 2) << "each time they come back";
    f.clip.sampleEditOps = {{SampleEditOp::reverse, 0, 0, 0, 0}};
    f.clip.rebuildProcessedAudio();
    // Reloading lets the editor compare the new audio with its analysis, which no longer matches.
    f.editor.reloadContent();
    EXPECT_EQ (controlsEnabled(), 0) << "a stale analysis";
    f.editor.cancelPitchAnalysis();
}

// Ctrl+A in the pitch view selects the notes only of a finished analysis of
// the audio shown: notes of the audio before an edit are not the clip's.
TEST (SamplePitchEdits, SelectAllWaitsForTheAnalysisOfTheShownAudio)
{
    PitchFixture f (440.0);
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    // commandModifier is Ctrl on Windows and Linux and the Command key on macOS.
    const juce::KeyPress ctrlA ('a', juce::ModifierKeys::commandModifier, 0);

    f.clip.sampleReverse = true; // a new processing signature: analysed again
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();
    ASSERT_FALSE (f.editor.getPitchNotes().empty()) << "the old notes stay shown while the new analysis runs";
    // First of two refusals: the notes on screen belong to the audio before the reversal and no
    // analysis has finished for the new one.
    f.editor.keyPressed (ctrlA);
    EXPECT_TRUE (f.editor.getSelectedPitchNotes().empty()) << "stale";
    f.editor.startPitchAnalysisIfNeeded();
    ASSERT_TRUE (f.editor.isPitchAnalysisRunning());
    // Second refusal: a running analysis does not yet make the notes shown current.
    f.editor.keyPressed (ctrlA);
    EXPECT_TRUE (f.editor.getSelectedPitchNotes().empty()) << "analysing";

    const auto end = juce::Time::getMillisecondCounter() + 20000;
    // Waits for current notes rather than for a contour, since the old analysis may still be on
    // show.
    while (!f.editor.pitchNotesAreCurrent() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    ASSERT_TRUE (f.editor.pitchNotesAreCurrent());
    f.editor.keyPressed (ctrlA);
    EXPECT_EQ (f.editor.getSelectedPitchNotes().size(), f.editor.getPitchNotes().size());
}

// A style pressed on selected notes shows its values on the note knobs at
// once: the knobs follow the selection the style has just changed.
TEST (SamplePitchEdits, AStyleShowsItsValuesOnTheNoteKnobs)
{
    PitchFixture f (440.0);
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    f.editor.selectAllNotes();
    struct Case
    {
        int button;
        // In the order of the knobs 0 to 3.
        double strength, retune, drift, vibrato;
    };
    // From one case to the next all four values differ, for example retune 60, 120, 0, so a knob
    // that failed to follow would keep the previous value and be caught.
    for (const auto& c : {Case{1, 1.0, 60.0, 0.7, 0.8}, Case{0, 0.8, 120.0, 0.4, 1.0}, Case{2, 1.0, 0.0, 1.0, 0.0}})
    {
        SCOPED_TRACE (c.button);
        f.editor.getStyleButton (c.button).triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_NEAR (f.editor.getPitchKnob (0).getValue(), c.strength, 1e-6);
        EXPECT_NEAR (f.editor.getPitchKnob (1).getValue(), c.retune, 1e-6);
        EXPECT_NEAR (f.editor.getPitchKnob (2).getValue(), c.drift, 1e-6);
        EXPECT_NEAR (f.editor.getPitchKnob (3).getValue(), c.vibrato, 1e-6);
    }
    f.editor.cancelPitchAnalysis();
}

// Coming back to the pitch view shows the clip's own key, scale and glide
// time, also when its record changed (an undo) while another view was shown.
TEST (SamplePitchEdits, EnteringThePitchViewLoadsTheClipsSettings)
{
    PitchFixture f (440.0);
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    f.editor.getViewSelector().setSelectedId (1, juce::sendNotificationSync);

    Virodad::PitchRenderPlan stored;
    // Carries the signature of the present audio, so the stored settings belong to what the clip
    // now plays.
    stored.renderSignature = f.clip.processingSignature();
    stored.keyRoot = 4;
    stored.scaleId = "minor";
    stored.retuneMs = 250.0f;
    // Written straight into the clip while the waveform view is shown, as an undo would do.
    // Nothing tells the editor, so entering the pitch view has to read it.
    f.clip.pitchEdits = stored.toVar();

    f.editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    // The root 4 appears as id 5, again one higher.
    EXPECT_EQ (f.editor.getKeySelector().getSelectedId(), 5);
    EXPECT_EQ (f.editor.getScaleSelector().getSelectedId(), 3);
    EXPECT_NEAR (f.editor.getPitchKnob (1).getValue(), 250.0, 1e-6);
    EXPECT_TRUE (f.records.empty()) << "loading the controls reports nothing";
    f.editor.cancelPitchAnalysis();
}
