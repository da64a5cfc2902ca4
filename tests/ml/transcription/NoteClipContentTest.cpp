#include "ml/transcription/NoteTranscription.h"

#include <gtest/gtest.h>

using namespace Virodad;
using namespace Virodad::AudioToMidi;

namespace
{
NoteEvent note (int pitch, double start, double end, std::vector<float> bends = {})
{
    NoteEvent e;
    e.pitch = pitch;
    e.velocity = 90;
    e.startSeconds = start;
    e.endSeconds = end;
    e.pitchBends = std::move (bends);
    return e;
}
} // namespace

TEST (NoteClipContent, NotesAndBendsOnTheTempoMapFromTheClipStart)
{
    TempoMap tempo (120.0); // two beats a second; the clip starts at beat 8 (4 s)
    const auto content = notesToClipContent ({note (60, 0.5, 1.0, {0.0f, 2.0f, 2.0f, 0.0f}), note (62, 2.0, 2.0)},
                                             tempo, 8.0, 16.0);
    ASSERT_EQ (content.notes.size(), 2);
    EXPECT_EQ ((int) content.notes[0]["note"], 60);
    EXPECT_EQ ((int) content.notes[0]["velocity"], 90);
    EXPECT_NEAR ((double) content.notes[0]["start"], 1.0, 1e-9);
    EXPECT_NEAR ((double) content.notes[0]["duration"], 1.0, 1e-9);
    EXPECT_NEAR ((double) content.notes[1]["duration"], 0.03125, 1e-9); // a zero-length note gets the shortest
    // 0 -> 0.5 added, then the curve 0.5, 1.0, 1.0, 0.5 over beats 1 .. 2, and 0.5 at the note's end.
    ASSERT_GE (content.pitchBendPoints.size(), 4u);
    EXPECT_DOUBLE_EQ (content.pitchBendPoints.front().beatPosition, 0.0);
    EXPECT_FLOAT_EQ (content.pitchBendPoints.front().value, 0.5f);
    EXPECT_NEAR (content.pitchBendPoints.back().beatPosition, 2.0, 1e-9);
    EXPECT_FLOAT_EQ (content.pitchBendPoints.back().value, 0.5f);
    float top = 0.0f;
    for (const auto& p : content.pitchBendPoints)
        top = std::max (top, p.value);
    EXPECT_FLOAT_EQ (top, 1.0f); // +2 semitones is the top of the range
}

TEST (NoteClipContent, EdgeCases)
{
    TempoMap tempo (120.0);
    {
        // A single bend value sits at the note's start; the end gets 0.5. The
        // flat curve of the second note thins away, so no escalation takes the first.
        const auto content = notesToClipContent ({note (60, 1.0, 2.0, {-1.0f}), note (64, 3.0, 4.0, {0.0f, 0.0f, 0.0f, 0.0f})},
                                                 tempo, 0.0, 8.0);
        ASSERT_EQ (content.pitchBendPoints.size(), 4u);
        EXPECT_NEAR (content.pitchBendPoints[1].beatPosition, 2.0, 1e-9);
        EXPECT_FLOAT_EQ (content.pitchBendPoints[1].value, 0.25f);
        EXPECT_NEAR (content.pitchBendPoints[2].beatPosition, 4.0, 1e-9);
        EXPECT_FLOAT_EQ (content.pitchBendPoints[2].value, 0.5f);
        EXPECT_NEAR (content.pitchBendPoints[3].beatPosition, 8.0, 1e-9);
    }
    {
        // Without bends no points; a note ending at the clip start goes, one
        // running past the clip's end stays whole.
        const auto content = notesToClipContent ({note (60, -1.0, 0.0), note (61, 0.0, 10.0)}, tempo, 0.0, 4.0);
        EXPECT_TRUE (content.pitchBendPoints.empty());
        ASSERT_EQ (content.notes.size(), 1);
        EXPECT_NEAR ((double) content.notes[0]["duration"], 20.0, 1e-9);
    }
}
