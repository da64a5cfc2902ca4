#include "shell/ops/PitchMidiNotes.h"

#include <gtest/gtest.h>

using Spec = Virodad::SampleEditorContainer::PitchMidiNoteSpec;

TEST (PitchMidiNotes, SungSecondsArePlacedOnTheTempoMapFromTheFirstNote)
{
    // 120 BPM: half a second a beat; the clip starts at beat 4 and its audio one beat into its file.
    const Virodad::TempoMap tempo (120.0);
    const std::vector<Spec> notes{{1.0, 2.0, 69},   // 0.5..1.5 s after the offset: beats 1..3 of the clip
                                  {0.0, 0.25, 60},  // ends before the offset
                                  {0.25, 1.0, 62},  // starts before it: from the clip's start
                                  {3.0, 3.5, 200}}; // above the MIDI range
    const auto clip = Virodad::voiceNotesClip (notes, tempo, 4.0, 1.0);
    ASSERT_EQ (clip.notes.size(), 3);
    EXPECT_DOUBLE_EQ (clip.startBeat, 4.0);
    EXPECT_DOUBLE_EQ (clip.lengthBeats, 6.0);
    struct Want
    {
        int note;
        double start, duration;
    };
    const Want want[] = {{69, 1.0, 2.0}, {62, 0.0, 1.0}, {127, 5.0, 1.0}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ ((int)clip.notes[i].getProperty ("note", -1), want[i].note) << i;
        EXPECT_NEAR ((double)clip.notes[i].getProperty ("start", -1.0), want[i].start, 1.0e-9) << i;
        EXPECT_NEAR ((double)clip.notes[i].getProperty ("duration", -1.0), want[i].duration, 1.0e-9) << i;
        EXPECT_EQ ((int)clip.notes[i].getProperty ("velocity", 0), 100);
    }
    EXPECT_EQ (Virodad::voiceNotesClip ({{0.0, 0.5, 60}}, tempo, 0.0, 1.0).notes.size(), 0) << "all before the offset";
}

TEST (PitchMidiNotes, ATenMillisecondNoteLastsAThirtySecondBeatInAQuarterBeatClip)
{
    const Virodad::TempoMap tempo (90.0);
    const auto clip = Virodad::voiceNotesClip ({{2.0, 2.01, 64}}, tempo, 8.0, 0.0);
    ASSERT_EQ (clip.notes.size(), 1);
    EXPECT_DOUBLE_EQ ((double)clip.notes[0].getProperty ("duration", 0.0), 0.03125);
    EXPECT_DOUBLE_EQ ((double)clip.notes[0].getProperty ("start", -1.0), 0.0);
    EXPECT_DOUBLE_EQ (clip.lengthBeats, 0.25);
    EXPECT_NEAR (clip.startBeat, 8.0 + 2.0 * 1.5, 1.0e-9) << "two seconds at 90 BPM";
}
