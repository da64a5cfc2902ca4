/*
 * Checks the functions that turn detected segments into editable notes and then change them:
 * carrying edits over to a new analysis, splitting, merging, shifting by octaves and proposing a
 * split point. Notes hold sample positions while contours hold frames, so nearly every expected
 * value goes through the frame-centre conversion below. Operations that refuse a request report it
 * by returning false or -1, and the tests also look at what they leave in the notes.
 */
#include "engine/pitch/PitchNoteOperations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Virodad::PitchContour;
using Virodad::PitchNotes;
using Virodad::PitchRenderPlan;

// A contour of `count` frames at 44.1 kHz, hop 256, window 2048, every frame
// voiced at 220 Hz and -12 dB unless changed.
PitchContour steadyContour (int count)
{
    PitchContour c;
    c.frames.assign ((size_t)count, {220.0f, 0.9f, -12.0f, 0.95f});
    return c;
}

// Half a window is added because a frame describes the middle of its samples: frame 10 gives 2560
// + 1024 = 3584.
juce::int64 centre (const PitchContour& c, int frame)
{
    return (juce::int64)frame * c.hopSize + c.windowSize / 2;
}

// Sets only identity, range and pitch; the edit fields keep their defaults, which stand for "not
// edited".
PitchRenderPlan::Note note (int id, juce::int64 start, juce::int64 end, double f0 = 220.0)
{
    PitchRenderPlan::Note n;
    n.id = id;
    n.startSample = start;
    n.endSample = end;
    n.medianF0 = f0;
    return n;
}

TEST (PitchNoteOperations, NotesFromSegmentsSitOnFrameCentres)
{
    const auto contour = steadyContour (100);
    std::vector<PitchNoteSegmenter::Segment> segments (3);
    segments[0].startFrame = 2;
    segments[0].endFrame = 10;
    segments[0].frequencyHz = 261.6;
    segments[1].startFrame = 12; // empty: skipped, and uses no id
    segments[1].endFrame = 12;
    segments[2].startFrame = 20;
    segments[2].endFrame = 21;
    segments[2].frequencyHz = 330.0;
    const auto notes = Virodad::notesFromSegments (contour, segments);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].id, 1);
    // A segment's end frame is exclusive, so 2 to 10 ends with frame 9. The note runs from the
    // centre of frame 2, 1536, to half a hop past the centre of frame 9, 3456.
    EXPECT_EQ (notes[0].startSample, 2 * 256 + 1024);
    EXPECT_EQ (notes[0].endSample, 9 * 256 + 1024 + 128);
    EXPECT_DOUBLE_EQ (notes[0].medianF0, 261.6);
    EXPECT_EQ (notes[1].id, 2);
    // The extra half hop keeps a one-frame segment from becoming a note of zero length.
    EXPECT_EQ (notes[1].endSample - notes[1].startSample, 128);
    // For both fields -1 means that the note has no setting of its own.
    EXPECT_EQ (notes[1].targetMidi, -1);
    EXPECT_EQ (notes[1].strength, -1.0f);
}

TEST (PitchNoteOperations, ReanalysisKeepsIdsAndEditsOfMatchingNotes)
{
    PitchNotes old = {note (4, 0, 10000), note (9, 10000, 20000), note (2, 30000, 40000)};
    old[0].offsetCents = 35.0f;
    old[1].targetMidi = 60;
    old[1].detectionOctaveShift = 1;
    old[2].flatten = 0.5f; // its new counterpart overlaps it too little

    // Every note a few milliseconds later; the third one mostly moved away.
    PitchNotes fresh = {note (1, 130, 10130, 221.0), note (2, 10130, 20130), note (3, 36000, 48000), note (4, 50000, 51000)};
    int lost = -1;
    const auto carried = Virodad::carryOverNoteEdits (fresh, old, &lost);
    ASSERT_EQ (carried.size(), 4u);
    // The id and the edits come from the old note, while the range and the median stay those of
    // the new analysis.
    EXPECT_EQ (carried[0].id, 4);
    EXPECT_FLOAT_EQ (carried[0].offsetCents, 35.0f);
    EXPECT_EQ (carried[0].startSample, 130) << "the range is the new analysis's";
    EXPECT_DOUBLE_EQ (carried[0].medianF0, 221.0);
    EXPECT_EQ (carried[1].id, 9);
    EXPECT_EQ (carried[1].targetMidi, 60);
    EXPECT_EQ (carried[1].detectionOctaveShift, 1);
    // The highest old id is 9, so unmatched notes start at 10 even though the fresh list had
    // numbered them 3 and 4.
    EXPECT_EQ (carried[2].id, 10) << "new ids above every id";
    EXPECT_EQ (carried[2].flatten, -1.0f);
    EXPECT_EQ (carried[3].id, 11);
    // Old note 2, with its flatten edit, is the one that found no counterpart.
    EXPECT_EQ (lost, 1);

    // An old note is taken once: a second new note over it gets a new id.
    const auto twice = Virodad::carryOverNoteEdits ({note (1, 0, 10000), note (2, 0, 10000)}, {old[0]}, nullptr);
    EXPECT_EQ (twice[0].id, 4);
    // The id after the only old one, 4; the edit is not copied a second time.
    EXPECT_EQ (twice[1].id, 5);
    EXPECT_FLOAT_EQ (twice[1].offsetCents, 0.0f);
}

TEST (PitchNoteOperations, SplitMergeAndOctaveEdges)
{
    auto contour = steadyContour (200);
    // The pitch steps up at frame 100, so the two halves of a split there have clearly different
    // medians.
    for (int k = 100; k < 200; ++k)
        contour.frames[(size_t)k].f0Hz = 330.0f;

    PitchNotes notes = {note (3, centre (contour, 10), centre (contour, 190), 250.0), note (7, centre (contour, 195), centre (contour, 199))};
    notes[0].offsetCents = 20.0f;
    notes[0].autoTargetMidi = 57;

    const auto before = notes;
    // Refused because a part would be shorter than the minimum of 100 samples: 10 on the left
    // here, 99 on the right in the next call. The third call names an id that does not exist.
    EXPECT_FALSE (Virodad::splitNote (notes, 3, notes[0].startSample + 10, 100, contour));
    EXPECT_FALSE (Virodad::splitNote (notes, 3, notes[0].endSample - 99, 100, contour));
    EXPECT_FALSE (Virodad::splitNote (notes, 42, notes[0].startSample + 1000, 100, contour));
    EXPECT_EQ (notes.size(), before.size());
    EXPECT_EQ (notes[0].endSample, before[0].endSample);

    const auto at = centre (contour, 100);
    ASSERT_TRUE (Virodad::splitNote (notes, 3, at, 100, contour));
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].endSample, at);
    // New ids go above the highest in the list, 7, and not just above the note being split.
    EXPECT_EQ (notes[1].id, 8);
    EXPECT_EQ (notes[1].startSample, at);
    EXPECT_FLOAT_EQ (notes[1].offsetCents, 20.0f) << "the copy keeps the edits";
    // The automatic target 57 belonged to the whole note. Both halves drop it, and their medians
    // are measured afresh from the contour, replacing the 250 Hz given above.
    EXPECT_EQ (notes[0].autoTargetMidi, -1);
    EXPECT_EQ (notes[1].autoTargetMidi, -1);
    EXPECT_NEAR (notes[0].medianF0, 220.0, 1e-3);
    EXPECT_NEAR (notes[1].medianF0, 330.0, 1e-3);

    // Merging undoes the split: note 3 gets its old end back and id 8 disappears, so 7 is next in
    // the list again.
    ASSERT_TRUE (Virodad::mergeNoteWithNext (notes, 3, contour));
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].endSample, before[0].endSample);
    EXPECT_EQ (notes[1].id, 7);
    EXPECT_FALSE (Virodad::mergeNoteWithNext (notes, 7, contour)) << "the last note";
    EXPECT_FALSE (Virodad::mergeNoteWithNext (notes, 42, contour));

    notes[0].detectionOctaveShift = 3;
    notes[0].autoTargetMidi = 81;
    // An octave shift of 3 is the upper limit. The refused step must leave the automatic target
    // alone, while the accepted one clears it, since the detected pitch it was based on has moved.
    EXPECT_FALSE (Virodad::shiftNoteOctave (notes, 3, 1));
    EXPECT_EQ (notes[0].autoTargetMidi, 81);
    EXPECT_TRUE (Virodad::shiftNoteOctave (notes, 3, -1));
    EXPECT_EQ (notes[0].detectionOctaveShift, 2);
    EXPECT_EQ (notes[0].autoTargetMidi, -1);
}

TEST (PitchNoteOperations, MedianOverARange)
{
    auto contour = steadyContour (10);
    const float f0[] = {0, 100, 200, 300, 0, 400, 500, 600, 700, 0};
    for (size_t k = 0; k < 10; ++k)
        contour.frames[k].f0Hz = f0[k];
    struct Case { int fromFrame, toFrame; double expected; };
    // Unvoiced zeros do not count. Frames 0 to 3 leave 100, 200 and 300, so 200; frames 0 to 5 add
    // 400 and give 300. Frame 4 alone has no pitch and returns the fallback.
    const Case cases[] = {{0, 3, 200.0}, {0, 5, 300.0} /* upper middle of four */, {4, 4, -1.0}, {0, 9, 400.0}};
    // The end of the range is exclusive, so one sample is added to take in the centre of the last
    // frame.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (Virodad::medianF0InRange (contour, centre (contour, c.fromFrame), centre (contour, c.toFrame) + 1, -1.0),
                          c.expected)
            << c.fromFrame << ".." << c.toFrame;
    // An empty range and an empty contour both return the caller's fallback.
    EXPECT_EQ (Virodad::medianF0InRange (contour, 5000, 5000, 9.0), 9.0);
    EXPECT_EQ (Virodad::medianF0InRange (PitchContour(), 0, 5000, 9.0), 9.0);
}

TEST (PitchNoteOperations, SplitPointFollowsABreathThenAPitchChangeElseTheMiddle)
{
    const juce::int64 minDistance = 2205; // 50 ms
    struct Case
    {
        const char* name;
        int dipFrame;  // -1: none
        int jumpFrame; // -1: none
        int expectedFrame;
    };
    // Frames 0..199 of a note; candidates are frames at least 50 ms inside it.
    // A pitch step is seen once half the 10-frame window after a candidate
    // holds the new pitch (the upper median), so the cut falls 5 frames early.
    const Case cases[] = {{"breath", 60, -1, 60}, {"breath beats pitch step", 60, 130, 60}, {"legato semitone", -1, 130, 125},
                          {"steady", -1, -1, -1}};
    for (const auto& c : cases)
    {
        auto contour = steadyContour (200);
        // A dip three frames wide, -15, -18, -15 dB against -12 around it; the lowest frame is
        // where the cut is expected.
        if (c.dipFrame >= 0)
            for (int k = c.dipFrame - 1; k <= c.dipFrame + 1; ++k)
                contour.frames[(size_t)k].levelDb = k == c.dipFrame ? -18.0f : -15.0f;
        // The step lasts to the end of the note, one semitone up, from 220 to about 233 Hz.
        if (c.jumpFrame >= 0)
            for (int k = c.jumpFrame; k < 200; ++k)
                contour.frames[(size_t)k].f0Hz = 220.0f * std::pow (2.0f, 1.0f / 12.0f);
        const PitchNotes notes = {note (1, centre (contour, 0), centre (contour, 199) + 128)};
        const auto at = Virodad::findNoteSplitPoint (notes, 1, contour, minDistance);
        if (c.expectedFrame >= 0)
        {
            EXPECT_EQ (at, centre (contour, c.expectedFrame)) << c.name;
            continue;
        }
        // The middle of the candidates.
        int first = -1, last = -1;
        // Repeats the distance rule on its own, so the expected middle follows from the note's
        // range and the minimum distance.
        for (int k = 1; k < 199; ++k)
            if (centre (contour, k) - notes[0].startSample >= minDistance && notes[0].endSample - centre (contour, k) >= minDistance)
            {
                first = first < 0 ? k : first;
                last = k;
            }
        // The candidates are frames 9 to 190, because 9 * 256 = 2304 is the first distance of at
        // least 2205. The cut therefore falls on frame 99.
        EXPECT_EQ (at, centre (contour, (first + last) / 2)) << c.name;
    }

    const auto contour = steadyContour (200);
    // Four hops are 1024 samples, less than the minimum on even one side, so there is no
    // candidate.
    const PitchNotes tiny = {note (1, centre (contour, 10), centre (contour, 14))};
    EXPECT_EQ (Virodad::findNoteSplitPoint (tiny, 1, contour, minDistance), -1);
    // With a minimum of 0 the distance cannot be the cause of the refusal: here it is the unknown
    // id, in the next call the empty contour.
    EXPECT_EQ (Virodad::findNoteSplitPoint (tiny, 2, contour, 0), -1);
    EXPECT_EQ (Virodad::findNoteSplitPoint (tiny, 1, PitchContour(), 0), -1);
}
} // namespace
