#include "editors/sample/SampleEditorFixture.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
// A held tone analysed in the pitch view and split into two notes; nothing selected.
struct TwoNotes : SampleEditorFixture
{
    std::vector<juce::var> records;

    TwoNotes()
    {
        loadHeldTone (330.0);
        editor.onPitchEditsChanged = [this] (auto, const juce::var& r) { records.push_back (r); };
        analyseInPitchView();
        if (!editor.getPitchNotes().empty())
        {
            const auto& n = editor.getPitchNotes().front();
            editor.splitNoteAt (n.id, (n.startSample + n.endSample) / 2);
        }
        editor.setSelectedPitchNotes ({});
        records.clear();
    }
    Virodad::PitchRenderPlan::Note& note (size_t i) { return editor.getPitchNotes()[i]; }
};
} // namespace

// A note menu acts on the notes it was opened for: the selection when it
// holds the clicked note, else that note alone, and opening it on another
// note leaves the selection as it was. A reset of notes without edits stores
// nothing.
TEST (SamplePitchNoteMenuTargets, TheMenuActsOnItsOwnTargetsAndAResetOfNothingStoresNothing)
{
    TwoNotes f;
    ASSERT_EQ (f.editor.getPitchNotes().size(), 2u);
    const int a = f.note (0).id, b = f.note (1).id;
    f.editor.setSelectedPitchNotes ({a});
    EXPECT_EQ (f.editor.pitchMenuTargets (b), std::vector<int> {b});
    EXPECT_EQ (f.editor.pitchMenuTargets (a), std::vector<int> {a});

    f.editor.showPitchNoteContextMenu (b, {10, 10});
    EXPECT_EQ (f.editor.getSelectedPitchNotes(), std::vector<int> {a}) << "opening the menu selects nothing";
    juce::PopupMenu::dismissAllActiveMenus();

    f.editor.handlePitchNoteMenu (b, 262, std::vector<int> {b}); // target D4 on the other note
    EXPECT_EQ (f.note (1).targetMidi, 62);
    EXPECT_EQ (f.note (0).targetMidi, -1);
    ASSERT_EQ (f.records.size(), 1u);

    f.editor.handlePitchNoteMenu (a, 1, std::vector<int> {a}); // reset a note that has no edits
    EXPECT_EQ (f.records.size(), 1u) << "nothing changed, nothing stored";
    f.editor.handlePitchNoteMenu (b, 1, std::vector<int> {b});
    EXPECT_EQ (f.note (1).targetMidi, -1);
    EXPECT_EQ (f.records.size(), 2u);
}

// The per-note knobs show the selected note with the smallest id (its unset
// fields the clip's plan) and are live only while a note is selected; the
// key, scale and retune follow the clip shown, a clip without pitch edits
// reading as the default plan (C, chromatic, 80 ms).
TEST (SamplePitchPanel, KnobsShowTheFirstSelectedNoteAndTheKeyFollowsTheShownClip)
{
    TwoNotes f;
    ASSERT_EQ (f.editor.getPitchNotes().size(), 2u);
    auto& strength = f.editor.getPitchKnob (0);
    auto& drift = f.editor.getPitchKnob (2);
    auto& vibrato = f.editor.getPitchKnob (3);
    EXPECT_FALSE (strength.isEnabled()) << "nothing selected";
    EXPECT_TRUE (f.editor.getKeySelector().isEnabled());

    f.note (0).strength = 0.3f;
    f.note (1).flatten = 0.6f;
    f.note (1).vibratoKeep = 0.2f;
    f.editor.setSelectedPitchNotes ({f.note (1).id, f.note (0).id});
    EXPECT_TRUE (strength.isEnabled());
    EXPECT_FLOAT_EQ ((float)strength.getValue(), 0.3f);
    EXPECT_FLOAT_EQ ((float)drift.getValue(), 0.3f) << "its strength stands in for its drift";
    EXPECT_FLOAT_EQ ((float)vibrato.getValue(), 1.0f) << "the plan's";
    f.editor.setSelectedPitchNotes ({f.note (1).id});
    EXPECT_FLOAT_EQ ((float)strength.getValue(), 1.0f);
    EXPECT_FLOAT_EQ ((float)drift.getValue(), 0.6f);
    EXPECT_FLOAT_EQ ((float)vibrato.getValue(), 0.2f);
    EXPECT_TRUE (f.records.empty()) << "showing a note writes nothing back";

    // A clip in D minor with a 150 ms retune, then one without pitch edits.
    TrackContent edited;
    edited.type = TrackContent::sampleKind;
    edited.setSourceAudio (sineWithClick(), fixtureRate);
    edited.rebuildProcessedAudio();
    Virodad::PitchRenderPlan plan;
    plan.keyRoot = 2;
    plan.scaleId = "minor";
    plan.retuneMs = 150.0f;
    edited.pitchEdits = plan.toVar();
    TrackContent plain;
    plain.type = TrackContent::sampleKind;
    plain.setSourceAudio (sineWithClick(), fixtureRate);
    plain.rebuildProcessedAudio();
    f.editor.contentProvider = [&] (juce::int64 id) -> TrackContent*
    { return id == edited.uniqueId ? &edited : id == plain.uniqueId ? &plain : nullptr; };
    f.editor.getViewSelector().setSelectedId (1, juce::sendNotificationSync); // the waveform: no analysis starts

    f.editor.setContent (edited.uniqueId);
    EXPECT_EQ (f.editor.getKeySelector().getSelectedId(), 3);
    EXPECT_EQ (f.editor.getScaleSelector().getSelectedId(), 3);
    EXPECT_DOUBLE_EQ (f.editor.getPitchKnob (1).getValue(), 150.0);
    f.editor.setContent (plain.uniqueId);
    EXPECT_EQ (f.editor.getKeySelector().getSelectedId(), 1);
    EXPECT_EQ (f.editor.getScaleSelector().getSelectedId(), 1);
    EXPECT_DOUBLE_EQ (f.editor.getPitchKnob (1).getValue(), 80.0);
    EXPECT_TRUE (f.records.empty());
}
