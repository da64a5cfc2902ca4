// The note surface's sung-pitch curve and its small lyric layer, with cells
// the test hands in.

#include "editors/PianoRollComponent.h"

#include "editors/NoteFixtures.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using Virodad::PianoRollComponent;
using VirodadTest::note;

namespace
{
using Track = PianoRollComponent::SungPitchTrack;

// The curve's sub-paths as lists of points.
std::vector<std::vector<juce::Point<float>>> subPaths (const juce::Path& path)
{
    // Collects straight segments only: a lineTo extends the latest list, so a startNewSubPath has
    // to come first. Other element types are passed over.
    std::vector<std::vector<juce::Point<float>>> out;
    juce::Path::Iterator it (path);
    while (it.next())
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            out.push_back ({{it.x1, it.y1}});
        else if (it.elementType == juce::Path::Iterator::lineTo)
            out.back().push_back ({it.x1, it.y1});
    }
    return out;
}

std::shared_ptr<const Track> track (std::initializer_list<float> hz)
{
    // Each frame pairs a frequency with 0.9, or with 0 when the frequency is 0, which makes the
    // frame unvoiced. With a frameSize of 0, frame i stands at exactly i * 0.1 s.
    auto t = std::make_shared<Track>();
    t->sampleRate = 100.0;
    t->hopSize = 10; // a frame every 0.1 s
    t->frameSize = 0;
    for (const float f : hz)
        t->frames.push_back ({f, f > 0.0f ? 0.9f : 0.0f});
    return t;
}

// The top row holds pitch 127, so y grows as pitch falls, and the half row added reaches the row's
// middle. With 8 px rows, MIDI 69 gives 58 * 8 + 4 = 468.
float yOfMidi (const PianoRollComponent& roll, double m) { return (float) ((127.0 - m) * roll.rowHeight() + roll.rowHeight() * 0.5); }

TEST (SungPitchCurve, OctaveSlipsAreDrawnBackAndUnvoicedFramesBreakTheCurve)
{
    PianoRollComponent roll;
    roll.setSize (800, 1024);
    // One second over beats 0..4; audioEnd before audioStart maps the whole length.
    roll.setSungPitchOverlay (track ({440.0f, 440.0f, 880.0f, 440.0f, 440.0f, 0.0f, 440.0f}), 1.0, 0.0, 4.0, 0.0, 0.0, {});
    const auto parts = subPaths (roll.sungPitchPath());
    // Frame 5 at 0 Hz splits the seven frames into runs of five and one. The 880 Hz frame stays in
    // the first run, brought down from MIDI 81 to 69.
    ASSERT_EQ (parts.size(), 2u);
    ASSERT_EQ (parts[0].size(), 5u);
    for (const auto& p : parts[0])
        EXPECT_FLOAT_EQ (p.y, yOfMidi (roll, 69.0));
    // Frame 2 is at 0.2 s, and one second spans four beats, so it lies at beat 0.8; at 50 px a
    // beat plus the 60 px keyboard strip that is x = 100.
    EXPECT_FLOAT_EQ (parts[0][2].x, (float) (0.2 * 4.0 * roll.pixelsPerBeat() + 60.0));
    EXPECT_EQ (parts[1].size(), 1u);

    // Over a written A4 a sung A3 is drawn on the written octave; beside it, not.
    roll.setSungPitchOverlay (track ({220.0f, 0.0f, 0.0f, 0.0f, 0.0f, 220.0f}), 1.0, 0.0, 4.0, 0.0, 1.0, {{0.0, 1.0, 69}});
    // 220 Hz is MIDI 57. Frame 0 at beat 0 is inside the written note of beats 0 to 1 and moves up
    // twelve semitones; frame 5 at 0.5 s is beat 2, outside that note, and keeps its own octave.
    const auto pulled = subPaths (roll.sungPitchPath());
    ASSERT_EQ (pulled.size(), 2u);
    EXPECT_FLOAT_EQ (pulled[0][0].y, yOfMidi (roll, 69.0));
    EXPECT_FLOAT_EQ (pulled[1][0].y, yOfMidi (roll, 57.0));

    roll.clearSungPitchOverlay();
    EXPECT_TRUE (roll.sungPitchPath().isEmpty());
}

TEST (SungPitchCurve, TheCurveEndsWhereTheContentEnds)
{
    PianoRollComponent roll;
    roll.setSize (800, 1024);
    const double contentBeats = roll.getContentLength();
    roll.setSize ((int) (contentBeats * roll.pixelsPerBeat()) + 60 + 400, 1024); // wider than the content
    const double contentRight = (int) (roll.pixelsPerBeat() * contentBeats) + 60;
    // Ten frames over twice the content: the later half lies beyond its end.
    roll.setSungPitchOverlay (track ({440.0f, 440.0f, 440.0f, 440.0f, 440.0f, 440.0f, 440.0f, 440.0f, 440.0f, 440.0f}),
                              1.0, 0.0, 2.0 * contentBeats, 0.0, 1.0, {});
    // Frame i lies at i * 0.2 content lengths: frame 5 falls on the end and frames 6 to 9 beyond
    // it, where the widened surface would still have 400 px to show them.
    const auto parts = subPaths (roll.sungPitchPath());
    // Without a curve the loops below would check nothing and pass.
    ASSERT_FALSE (parts.empty());
    for (const auto& part : parts)
        for (const auto& p : part)
            EXPECT_LE (p.x, contentRight + 2.0) << "surface width " << roll.getWidth();
}

TEST (LyricLayer, SyllablesAreHyphenatedContinuationsBarredAndBoxesBounded)
{
    PianoRollComponent roll;
    roll.setNotes ({note (60, 0.0, 1.0), note (62, 1.0, 2.0), note (64, 2.0, 3.0), note (65, 3.0, 3.25), note (67, 3.3, 4.0),
                    note (69, 6.0, 7.0)});
    roll.setLyrics ({{"hel", 0}, {"lo", 0}, {"_", 0}, {"wonderfully", 1}, {"i", 2}, {"", -1}});
    const auto boxes = roll.layOutLyrics();
    ASSERT_EQ (boxes.size(), 5u); // the last note has no text
    // The hyphen comes from the next syllable sharing the number 0. "lo" is also followed by a 0,
    // but that one is the "_" continuation, so it gets none.
    EXPECT_EQ (boxes[0].text, "hel-");
    EXPECT_EQ (boxes[1].text, "lo");
    EXPECT_TRUE (boxes[2].box.isEmpty());
    EXPECT_FALSE (boxes[2].bar.isEmpty());
    const float noteWidth = (float) roll.pixelsPerBeat();
    EXPECT_LE (boxes[0].box.getWidth(), std::ceil ((float) roll.getLyrics()[0].textWidth + 8.0f) + 6.0f);
    // A long syllable on a short note is held to the gap to the next box less 3 px.
    const float gap = (float) (roll.xForBeat (3.3) - roll.xForBeat (3.0)) - 3.0f;
    // At 50 px a beat the gap leaves about 12 px and the note itself is about as wide, so the 14
    // px minimum decides here.
    EXPECT_FLOAT_EQ (boxes[3].box.getWidth(), std::max ({gap, (float) (roll.xForBeat (3.25) - roll.xForBeat (3.0)), 14.0f}));
    EXPECT_FLOAT_EQ (boxes[4].box.getWidth(), 14.0f); // at least 14 px
    EXPECT_LT (boxes[1].box.getWidth(), noteWidth + 1.0f);
    for (const auto& b : boxes)
        EXPECT_FLOAT_EQ (b.alpha, 1.0f);

    // Outside the shown loop the syllables are faint.
    roll.setLoopRange (0.0, 2.0);
    EXPECT_FLOAT_EQ (roll.layOutLyrics()[3].alpha, 0.35f);
    EXPECT_FLOAT_EQ (roll.layOutLyrics()[0].alpha, 1.0f);

    roll.setLyrics ({});
    EXPECT_TRUE (roll.layOutLyrics().empty());
}

TEST (LyricLayer, APhonemeBoundaryIsHeldBetweenItsNeighbours)
{
    PianoRollComponent roll;
    roll.setNotes ({note (60, 0.0, 2.0)});
    // Boundaries are fractions of the note's width. At 100 px for two beats, the middle one at
    // 0.35 is 35 px from the note's left edge, which is where the press lands.
    roll.setLyricsWithPhonemes ({{"la", 0}}, {{"l a", {0.30f, 0.35f, 0.40f}}});
    std::vector<juce::String> moved;
    roll.onPhonemeBoundaryMoved = [&moved] (int n, int b, float p) { moved.push_back (juce::String (n) + " " + juce::String (b) + " " + juce::String (p, 2)); };
    const float y = (float) (roll.rowTop (60) + roll.rowBottom (60)) * 0.5f;
    const float width = (float) (2.0 * roll.pixelsPerBeat());
    const juce::Point<float> grab ((float) roll.xForBeat (0.0) + std::round (width * 0.35f), y);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    roll.mouseDown (VirodadTest::dragEventOn (roll, grab, grab, left));
    roll.mouseDrag (VirodadTest::dragEventOn (roll, grab, grab + juce::Point<float> (400.0f, 0.0f), left));
    // The pointer goes 400 px right, far past the note, yet the boundary stops 0.03 short of its
    // neighbour: 0.40 - 0.03 = 0.37. Back on the left it stops at 0.30 + 0.03 = 0.33.
    EXPECT_NEAR (roll.getPhonemes()[0].boundaries[1], 0.37f, 1e-6);
    roll.mouseDrag (VirodadTest::dragEventOn (roll, grab, {0.0f, y}, left));
    EXPECT_NEAR (roll.getPhonemes()[0].boundaries[1], 0.33f, 1e-6);
    roll.mouseUp (VirodadTest::dragEventOn (roll, grab, {0.0f, y}, {}));
    // One report for the whole gesture: note 0, boundary 1 and the final position. The 0.37 passed
    // on the way is not sent.
    EXPECT_EQ (moved, (std::vector<juce::String>{"0 1 0.33"}));
    EXPECT_EQ (roll.getNotes()[0].start, 0.0); // the notes stay as they were
}

TEST (PianoRollOverlaysGolden, PitchCurveLyricsAndPhonemes)
{
    PianoRollComponent roll;
    roll.setVerticalZoom (2.5);
    roll.setClipPlacement (0.0, 0.0, 4.0, 0.0);
    roll.setNotes ({note (69, 0.0, 1.0), note (71, 1.0, 2.0), note (72, 2.0, 3.0), note (69, 3.0, 4.0)});
    roll.setSelection ({1});
    roll.setLyricsWithPhonemes ({{"hel", 0}, {"lo", 0}, {"world", 1}, {"_", 1}}, {{"h e l", {0.3f, 0.6f}}, {}, {"w o", {0.5f}}, {}});
    auto t = std::make_shared<Track>();
    t->sampleRate = 100.0;
    t->hopSize = 2;
    t->frameSize = 0;
    // 200 frames of 0.02 s make four seconds over four beats, so 50 frames fall on each note. The
    // sine sways the pitch 0.3 semitones either way, and frames 49, 99, 149 and 199 get 0 Hz.
    for (int i = 0; i < 200; ++i)
    {
        const double m = i < 50 ? 69.0 : i < 100 ? 71.0 : i < 150 ? 72.0 : 69.0;
        const double hz = 440.0 * std::pow (2.0, (m - 69.0 + 0.3 * std::sin (i * 0.4)) / 12.0);
        t->frames.push_back ({i % 50 == 49 ? 0.0f : (float) hz, 0.9f});
    }
    roll.setSungPitchOverlay (t, 4.0, 0.0, 4.0, 0.0, 4.0, {});
    const juce::Rectangle<int> area (0, roll.rowTop (76), 300, roll.rowTop (64) - roll.rowTop (76));
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (image);
        // The origin shift comes first because the clip is given in the roll's coordinates; it
        // brings the area's corner to the image's pixel (0, 0).
        g.setOrigin (-area.getPosition());
        g.reduceClipRegion (area);
        roll.paintEntireComponent (g, true);
    }
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/editors/golden");
    EXPECT_TRUE (VirodadTest::matchesGolden (image, folder.getChildFile ("pianoRollOverlays.png")));
}
TEST (PianoRollOverlaysGolden, HarmonyGuidesVelocityLinesAndASungCurve)
{
    PianoRollComponent roll;
    roll.setVerticalZoom (2.0);
    roll.gridStep = 0.5;
    roll.setClipPlacement (0.0, 0.0, 8.0, 0.0);
    // C major under the whole clip, C then A minor as chords: both guides light their rows.
    roll.setHarmony ({{0.0, 0, "major"}}, {{1, 0.0, 4.0, 0, "maj", -1, 0}, {2, 4.0, 4.0, 9, "min", -1, 0}});
    roll.setGuideMode (3);
    // Velocities from soft to full: the lines under the notes grow with them.
    const int pitches[] = {60, 64, 67, 64, 69, 72, 69, 64};
    Virodad::PianoRollNoteList notes;
    // Velocities run from 22 in steps of 15 to 22 + 7 * 15 = 127, the MIDI maximum. Lengths of 0.9
    // leave a gap before the next note.
    for (int i = 0; i < 8; ++i)
        notes.push_back (note (pitches[i], i * 1.0, i * 1.0 + 0.9, 22 + i * 15));
    roll.setNotes (std::move (notes));
    // A sung line that bends up into each note and drops out between phrases.
    auto t = std::make_shared<Track>();
    t->sampleRate = 100.0;
    t->hopSize = 4;
    t->frameSize = 0;
    // With 0.04 s a frame, eight seconds take 200 frames, 25 to a note. Each note is entered 0.6
    // semitones flat, and after four frames about 0.22 remain. Frames 96 to 99 and 196 to 199 are
    // the drop-outs.
    for (int i = 0; i < 200; ++i)
    {
        const int n = juce::jmin (7, i / 25);
        const double m = pitches[n] - 0.6 * std::exp (-(i % 25) / 4.0);
        t->frames.push_back ({i % 100 > 95 ? 0.0f : (float) (440.0 * std::pow (2.0, (m - 69.0) / 12.0)), 0.9f});
    }
    roll.setSungPitchOverlay (t, 8.0, 0.0, 8.0, 0.0, 8.0, {});
    const juce::Rectangle<int> area (0, roll.rowTop (76), 480, roll.rowTop (56) - roll.rowTop (76));
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (image);
        g.setOrigin (-area.getPosition());
        g.reduceClipRegion (area);
        roll.paintEntireComponent (g, true);
    }
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/editors/golden");
    EXPECT_TRUE (VirodadTest::matchesGolden (image, folder.getChildFile ("pianoRollGuidesVelocityPitch.png")));
}
} // namespace

// Phoneme marks run from two pixels below the row's top to two above its
// bottom, and the phoneme text shows once a row is taller than 17 px.
TEST (LyricLayer, PhonemeMarksAndTextSitInTheNoteRow)
{
    PianoRollComponent roll;
    roll.setVerticalZoom (2.25); // rows of 18 px
    roll.setClipPlacement (0.0, 0.0, 4.0, 0.0);
    roll.setNotes ({note (60, 0.0, 2.0)});
    const int top = roll.rowTop (60), rowH = roll.rowBottom (60) - top;
    ASSERT_EQ (rowH, 18);
    const int x = roll.xForBeat (0.0), w = roll.xForBeat (2.0) - x;
    const int mark = x + (int) std::round ((float) w * 0.5f);
    // Paints the roll afresh at each call, so two calls around a lyric change can be compared. The
    // 26 px area keeps 4 px above and below the 18 px row.
    auto paint = [&roll, top] {
        const juce::Rectangle<int> area (0, top - 4, 400, 26);
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (image);
        g.setOrigin (-area.getPosition());
        g.reduceClipRegion (area);
        roll.paintEntireComponent (g, true);
        return image;
    };
    // Both pictures share the boundary at 0.5, so the phoneme text is the only input that differs.
    roll.setLyricsWithPhonemes ({{"la", 0}}, {{"", {0.5f}}});
    const auto without = paint();
    roll.setLyricsWithPhonemes ({{"la", 0}}, {{"mmm", {0.5f}}});
    const auto with = paint();
    auto at = [top] (const juce::Image& im, int px, int py) { return im.getPixelAt (px, py - (top - 4)); };
    const auto white = juce::Colours::white;
    EXPECT_EQ (at (with, mark, top + 2), white);
    EXPECT_EQ (at (with, mark, top + rowH - 3), white);
    EXPECT_NE (at (with, mark, top + 1), white);
    EXPECT_NE (at (with, mark, top + rowH - 2), white);
    // The text's band (top + 1 .. top + 9) changes; nothing above it does.
    int changedInBand = 0, changedAbove = 0;
    for (int px = x + 2; px < x + w - 2; ++px)
    {
        // Leaves out the mark's column and one on each side, so that only text can count.
        if (std::abs (px - mark) <= 1)
            continue;
        for (int py = top + 1; py < top + 9; ++py)
            changedInBand += at (with, px, py) != at (without, px, py) ? 1 : 0;
        changedAbove += at (with, px, top) != at (without, px, top) ? 1 : 0;
    }
    EXPECT_GT (changedInBand, 0);
    EXPECT_EQ (changedAbove, 0);
}
