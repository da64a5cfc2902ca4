#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/WaveformComponent.h"

#include <gtest/gtest.h>

using namespace Virodad;
using VirodadTest::SampleEditorFixture;

// New lane notes fit the pitch axis to them (4 semitones spare, at least an
// octave) and drop selected ids that name no note any more.
TEST (SamplePitchAxis, TheAxisFitsTheNotesAndGoneNotesLeaveTheSelection)
{
    SampleEditorFixture f;
    auto& view = f.editor.getWaveformView();
    int changes = 0;
    view.onPitchSelectionChanged = [&] { ++changes; };
    view.setSelectedPitchNotes ({ 5, 99 });

    PitchLaneNote low;
    low.id = 5;
    low.detectedMidi = 30.2;
    low.shownMidi = 31.0;
    view.setPitchNotes ({ low }, {}, false);
    EXPECT_EQ (view.getSelectedPitchNotes(), std::vector<int> ({ 5 }));
    EXPECT_EQ (changes, 1);

    // floor 30.2 - 4 = 26, ceil 31 + 4 = 35, widened to 24 .. 37.
    const auto geo = view.pitchGeometry();
    EXPECT_NEAR (geo.yOf (37.0), 0.0f, 1.0e-3f);
    EXPECT_NEAR (geo.yOf (24.0), (float) view.getHeight(), 1.0e-3f);

    // Without notes or a contour the axis is 44 .. 76 (48 .. 72 with 4 spare).
    view.setPitchNotes ({}, {}, false);
    EXPECT_NEAR (view.pitchGeometry().yOf (76.0), 0.0f, 1.0e-3f);
    EXPECT_TRUE (view.getSelectedPitchNotes().empty());
}
