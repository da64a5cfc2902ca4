#include "ml/transcription/NoteEventDecoding.h"
#include "ml/transcription/NoteTranscription.h"

#include <gtest/gtest.h>

#include <set>

using namespace Virodad::AudioToMidi;

namespace
{
// A hand-made posteriorgram: runs of note energy, an onset value at a run's
// first frame, and a contour peak per run (offset in contour bins).
struct Posteriorgram
{
    explicit Posteriorgram (int n) { out.frames = n, out.note.assign ((size_t) n * 88, 0.0f), out.onset = out.note,
                                     out.contour.assign ((size_t) n * 264, 0.0f); }

    Posteriorgram& run (int midi, int from, int to, float energy, float onset, int contourOffset = 0, int rampFrames = 0)
    {
        const int bin = midi - 21;
        for (int f = from; f < to; ++f)
        {
            const float ramp = rampFrames > 0 ? std::min (1.0f, (float) (f - from + 1) / (float) rampFrames) : 1.0f;
            out.note[(size_t) (f * 88 + bin)] = energy * ramp;
            out.contour[(size_t) (f * 264 + 3 * bin + contourOffset)] = 1.0f;
        }
        out.onset[(size_t) (from * 88 + bin)] = onset;
        return *this;
    }

    ModelOutput out;
};

std::set<int> pitchesOf (const std::vector<NoteEvent>& notes)
{
    std::set<int> p;
    for (const auto& n : notes)
        p.insert (n.pitch);
    return p;
}
} // namespace

// Five runs that each preset keeps or drops for its own reason: range, the
// frame threshold, the minimum length, the onset threshold and the sweep.
TEST (NoteEventDecoding, EachPresetKeepsItsNotes)
{
    Posteriorgram g (200);
    g.run (30, 10, 60, 0.8f, 0.9f)         // low: outside the vocal range
        .run (70, 20, 27, 0.8f, 0.9f)      // 7 frames: only the fast preset's 5-frame minimum keeps it
        .run (80, 100, 160, 0.27f, 0.0f)   // faint: above the vocal and bass frame thresholds only
        .run (50, 100, 170, 0.6f, 0.0f, 0, 10) // slow rise, no onset: only the energy sweep finds it
        .run (90, 100, 160, 0.8f, 0.9f);   // high: above the bass range
    const struct
    {
        DecodePreset preset;
        std::set<int> pitches;
    } cases[] = {{DecodePreset::General, {30, 50, 90}},
                 {DecodePreset::VocalLeads, {50, 80, 90}},
                 {DecodePreset::Bass, {30, 50}},
                 {DecodePreset::FastPercussive, {30, 70, 90}},
                 {(DecodePreset) 9, {30, 50, 90}}};
    for (const auto& c : cases)
    {
        const auto notes = decodeNotes (g.out, decodeSettingsForPreset ((int) c.preset, false));
        EXPECT_EQ (pitchesOf (notes), c.pitches) << "preset " << (int) c.preset;
        EXPECT_EQ (notes.size(), c.pitches.size()) << "preset " << (int) c.preset;
    }
}

TEST (NoteEventDecoding, TimesVelocitiesAndOrder)
{
    Posteriorgram g (400);
    g.run (64, 200, 260, 0.5f, 0.9f).run (60, 200, 260, 0.8f, 0.9f).run (72, 10, 40, 0.6f, 0.9f);
    const auto notes = decodeNotes (g.out, decodeSettingsForPreset (0, false));
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].pitch, 72);
    EXPECT_EQ (notes[1].pitch, 60); // equal starts: by pitch
    EXPECT_EQ (notes[2].pitch, 64);
    EXPECT_NEAR (notes[0].startSeconds, 10 * 256.0 / 22050.0, 1e-9);
    EXPECT_NEAR (notes[0].endSeconds, 40 * 256.0 / 22050.0, 1e-9);
    // A frame past a 172-frame window boundary is pulled back by the window's spare time.
    EXPECT_NEAR (notes[1].startSeconds, 200 * 256.0 / 22050.0 - 0.010326077097505668, 1e-9);
    EXPECT_EQ (notes[1].velocity, 102); // 0.8 * 127 = 101.6
    EXPECT_EQ (notes[2].velocity, 64);  // 0.5 * 127 = 63.5, halves to even
    EXPECT_EQ (notes[0].velocity, 76);  // 0.6 * 127 = 76.2
    EXPECT_TRUE (notes[0].pitchBends.empty());
}

TEST (NoteEventDecoding, PitchBendsFollowTheContourAndOverlapsLoseThem)
{
    Posteriorgram g (300);
    g.run (60, 10, 40, 0.8f, 0.9f, 3)    // a semitone up all along
        .run (67, 40, 70, 0.8f, 0.9f, -2) // touches the first: keeps its bends
        .run (40, 100, 150, 0.8f, 0.9f)   // overlaps the next: both lose them
        .run (45, 120, 170, 0.8f, 0.9f, 1);
    const auto notes = decodeNotes (g.out, decodeSettingsForPreset (0, true));
    ASSERT_EQ (notes.size(), 4u);
    ASSERT_EQ (notes[0].pitchBends.size(), 30u);
    for (float b : notes[0].pitchBends)
        EXPECT_FLOAT_EQ (b, 1.0f);
    ASSERT_EQ (notes[1].pitchBends.size(), 30u);
    EXPECT_FLOAT_EQ (notes[1].pitchBends.front(), -2.0f / 3.0f);
    EXPECT_TRUE (notes[2].pitchBends.empty());
    EXPECT_TRUE (notes[3].pitchBends.empty());
}

TEST (NoteEventDecoding, EdgeCases)
{
    for (int n : {0, 1})
    {
        Posteriorgram g (std::max (n, 1));
        g.out.frames = n;
        EXPECT_TRUE (decodeNotes (g.out, {}).empty());
    }
    {
        // The lowest and highest bins clear only the neighbour they have.
        Posteriorgram g (100);
        g.run (21, 10, 50, 0.8f, 0.9f).run (108, 10, 50, 0.8f, 0.9f).run (22, 60, 90, 0.8f, 0.9f);
        EXPECT_EQ (pitchesOf (decodeNotes (g.out, decodeSettingsForPreset (0, true))), (std::set<int>{21, 22, 108}));
    }
    {
        // A one-frame burst: a note with no minimum length, nothing with 11.
        Posteriorgram g (50);
        g.run (60, 10, 11, 0.8f, 0.9f);
        auto s = decodeSettingsForPreset (0, false);
        s.sweepRemainingEnergy = false;
        s.minNoteLengthFrames = 0;
        EXPECT_EQ (decodeNotes (g.out, s).size(), 1u);
        s.minNoteLengthFrames = 11;
        EXPECT_TRUE (decodeNotes (g.out, s).empty());
    }
    {
        // Energy that never rises: onsets stay as given, no division by zero.
        Posteriorgram g (60);
        for (int f = 0; f < 60; ++f)
            g.out.note[(size_t) (f * 88 + 39)] = 0.8f;
        g.out.onset[(size_t) (5 * 88 + 39)] = 0.9f;
        auto s = decodeSettingsForPreset (0, false);
        s.sweepRemainingEnergy = false;
        const auto notes = decodeNotes (g.out, s);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0].pitch, 60);
    }
    {
        // Posteriors shorter than their frame count are not read past their end.
        Posteriorgram g (40);
        g.out.frames = 400;
        EXPECT_TRUE (decodeNotes (g.out, {}).empty());
    }
}
