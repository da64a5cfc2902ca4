/*
 * Checks how a pitch contour is cut into notes. Some tests synthesise audio and run it through the
 * analyzer and then the segmenter. Others build the contour by hand, so gap lengths and level dips
 * fall on exact frames. Note boundaries come back as frame numbers, which the helpers turn into
 * seconds for comparison with the times used in synthesis.
 */
#include "engine/pitch/PitchContourAnalyzer.h"
#include "engine/pitch/PitchNoteSegmenter.h"
#include "tests/editors/pitch/PitchSignals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;

std::vector<PitchNoteSegmenter::Segment> notesOf (const juce::AudioBuffer<float>& audio)
{
    return PitchNoteSegmenter::segment (PitchContourAnalyzer::analyze (audio, rate, {}), {});
}

// Frame k is placed at sample k * 256 + 1024, so frame 0 reads as about 0.023 s, not 0. The time
// tolerances in the tests have to absorb that offset.
double frameSeconds (const PitchNoteSegmenter::Segment& s, bool end)
{
    return ((end ? s.endFrame : s.startFrame) * 256 + 1024) / rate;
}

double midiOf (double hz) { return 69.0 + 12.0 * std::log2 (hz / 440.0); }
} // namespace

TEST (PitchNoteSegmenter, SungPhraseGivesItsNotes)
{
    // A3 held with vibrato, a breath, then C4 reached by a short glide from B3 (merged into it),
    // held, and E4 after an instant jump.
    auto hz = [] (double t)
    {
        if (t < 0.8)
            return 220.0 * std::pow (2.0, 0.3 * std::sin (juce::MathConstants<double>::twoPi * 5.5 * t) / 12.0);
        if (t < 1.0)
            return 0.0; // breath
        if (t < 1.04)
            return 246.94 * std::pow (261.63 / 246.94, (t - 1.0) / 0.04);
        if (t < 1.8)
            return 261.63;
        return 329.63;
    };
    const auto notes = notesOf (synthesiseTone (rate, 2.5, hz));
    // An assertion that stops the test, because the lines below index three notes.
    ASSERT_EQ (notes.size(), 3u);

    EXPECT_NEAR (notes[0].midi, midiOf (220.0), 0.1);
    EXPECT_NEAR (frameSeconds (notes[0], false), 0.0, 0.05);
    EXPECT_NEAR (frameSeconds (notes[0], true), 0.8, 0.05);
    EXPECT_NEAR (notes[0].vibratoRateHz, 5.5, 0.5);
    // The synthesised swing is 0.3 semitone, or 30 cents. The test expects 27 and accepts 15 to
    // 39, so a somewhat smoothed depth still passes.
    EXPECT_NEAR (notes[0].vibratoDepthCents, 30.0 * 0.9, 12.0);

    EXPECT_NEAR (notes[1].midi, midiOf (261.63), 0.1);
    EXPECT_NEAR (frameSeconds (notes[1], false), 1.0, 0.06);
    EXPECT_NEAR (frameSeconds (notes[1], true), 1.8, 0.03);
    EXPECT_EQ (notes[1].vibratoRateHz, 0.0f);

    EXPECT_NEAR (notes[2].midi, midiOf (329.63), 0.1);
    // No unvoiced frame lies between C4 and E4, so one note must end on the very frame where the
    // next begins.
    EXPECT_EQ (notes[2].startFrame, notes[1].endFrame);
    EXPECT_NEAR (notes[2].frequencyHz, 329.63, 1.0);
}

TEST (PitchNoteSegmenter, GapsBridgedOrSplitByLength)
{
    struct Case
    {
        double gapSeconds;
        size_t notes;
    };
    for (const auto c : { Case { 0.02, 1u }, Case { 0.06, 2u } })
    {
        SCOPED_TRACE (c.gapSeconds);
        // Built on the contour itself so the gap is exact in frames.
        Virodad::PitchContour contour;
        contour.sampleRate = rate;
        // 0.02 s rounds to 3 frames and must be bridged; 0.06 s rounds to 10 frames and must split
        // the note.
        const int gap = (int)std::lround (c.gapSeconds * rate / 256);
        for (int k = 0; k < 100 + gap + 100; ++k)
        {
            const bool voiced = k < 100 || k >= 100 + gap;
            contour.frames.push_back ({ voiced ? 220.0f : 0.0f, voiced ? 0.99f : 0.0f, -10.0f, voiced ? 0.97f : 0.0f });
        }
        EXPECT_EQ (PitchNoteSegmenter::segment (contour, {}).size(), c.notes);
    }
}

TEST (PitchNoteSegmenter, LevelDipSplitsARepeatedNote)
{
    Virodad::PitchContour contour;
    contour.sampleRate = rate;
    for (int k = 0; k < 200; ++k)
    {
        // A V-shaped dip: the level is -10 at frame 95, falls to -22.5 at frame 100 and is back at
        // -10 by frame 105. Pitch and voicing stay constant, so the level alone can cause the
        // split, which must land on the lowest frame.
        const float level = k >= 95 && k < 105 ? -10.0f - (float)(5 - std::abs (k - 100)) * 2.5f : -10.0f;
        contour.frames.push_back ({ 220.0f, 0.99f, level, 0.97f });
    }
    const auto notes = PitchNoteSegmenter::segment (contour, {});
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[1].startFrame, 100);
}

TEST (PitchNoteSegmenter, NothingVoicedGivesNoNotes)
{
    EXPECT_TRUE (PitchNoteSegmenter::segment ({}, {}).empty());
    juce::AudioBuffer<float> silence (1, 44100);
    // A new JUCE buffer holds undefined samples until it is cleared.
    silence.clear();
    EXPECT_TRUE (notesOf (silence).empty());
}
