#include "shell/ops/PitchMidiNotes.h"

#include <gtest/gtest.h>

using Spec = Virodad::SampleEditorContainer::PitchMidiNoteSpec;

TEST (PitchMidiNotes, SungSecondsBecomeBeatsOfTheClipCutToWhatItPlays)
{
    // 120 BPM: half a second a beat; the audio starts one beat into its file.
    const std::vector<Spec> notes{{1.0, 2.0, 69},   // beats 2..4 of the audio, 1..3 of the clip
                                  {0.0, 0.25, 60},  // wholly before the clip's start
                                  {0.25, 1.0, 62},  // cut at the start
                                  {4.0, 6.0, 64},   // cut at the end (clip of 8 beats)
                                  {6.0, 7.0, 65},   // after the end
                                  {3.0, 3.5, 200}}; // above the MIDI range
    const auto clip = Virodad::pitchNotesToClipNotes (notes, 0.5, 1.0, 8.0);
    ASSERT_EQ (clip.size(), 4);
    struct Want
    {
        int note;
        double start, duration;
    };
    const Want want[] = {{69, 1.0, 2.0}, {62, 0.0, 1.0}, {64, 7.0, 1.0}, {127, 5.0, 1.0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ ((int)clip[i].getProperty ("note", -1), want[i].note) << i;
        EXPECT_DOUBLE_EQ ((double)clip[i].getProperty ("start", -1.0), want[i].start) << i;
        EXPECT_DOUBLE_EQ ((double)clip[i].getProperty ("duration", -1.0), want[i].duration) << i;
        EXPECT_EQ ((int)clip[i].getProperty ("velocity", 0), 100);
    }
    EXPECT_EQ (Virodad::pitchNotesToClipNotes (notes, 0.0, 0.0, 8.0).size(), 0) << "no tempo, no notes";
}
