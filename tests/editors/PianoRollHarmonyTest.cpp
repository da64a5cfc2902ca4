#include "editors/PianoRollContainer.h"
#include "editors/pianoroll/harmony/ChordStamps.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
std::vector<int> pitchesOf (const PianoRollNoteList& notes)
{
    std::vector<int> pitches;
    for (const auto& n : notes)
        pitches.push_back (n.pitch);
    return pitches;
}

// A pencil click at a pitch and beat, as the user makes it.
PianoRollNoteList stampAt (int kind, int pitch)
{
    PianoRollContainer container;
    container.setSize (1000, 600);
    auto& roll = container.getRoll();
    roll.setTool (PianoRollComponent::pencilTool);
    roll.setChordKind (kind);
    const juce::Point<float> p ((float)roll.xForBeat (1.0) + 3.0f, (float)roll.rowTop (pitch) + 2.0f);
    roll.mouseDown (VirodadTest::mouseEventOn (roll, p));
    roll.mouseUp (VirodadTest::mouseEventOn (roll, p));
    return roll.getNotes();
}
} // namespace

TEST (ChordStamps, ShapesAndScaleStacks)
{
    EXPECT_EQ (pitchesOf (stampAt (10, 120)), (std::vector<int>{120, 124, 127, 127, 127}));
    EXPECT_EQ (pitchesOf (stampAt (21, 62)), (std::vector<int>{62, 65, 69}));
    EXPECT_EQ (pitchesOf (stampAt (21, 61)), (std::vector<int>{61, 64, 67}));
    EXPECT_EQ (pitchesOf (stampAt (0, 60)), (std::vector<int>{60}));
    const auto stamped = stampAt (6, 60);
    ASSERT_EQ (stamped.size(), 4u);
    EXPECT_DOUBLE_EQ (stamped[3].duration(), 2.0); // no length remembered: two beats
    EXPECT_EQ (Harmony::chordStampIntervals (99), (std::vector<int>{0}));
}

TEST (PianoRollHarmony, GuideSegmentsLabelsAndTints)
{
    PianoRollContainer container;
    container.setSize (1000, 600);
    auto& roll = container.getRoll();
    roll.setClipPlacement (4.0, 0.0, 8.0, 0.0);
    const std::vector<HarmonyScaleEvent> scales{{0.0, 9, "minor"}};
    const std::vector<HarmonyChordEvent> chords{{1, 4.0, 2.0, 9, "min", -1, 0}, {2, 6.0, 2.0, 7, "maj", -1, 0}};
    roll.setHarmony (scales, chords);
    roll.setGuideMode (2); // chords

    const auto& segments = roll.getGuideSegments();
    ASSERT_EQ (segments.size(), 3u); // Am, G, then no chord
    EXPECT_DOUBLE_EQ (segments[0].end, 2.0);
    EXPECT_TRUE (segments[1].context.hasChord);
    ASSERT_EQ (roll.getChordLabels().size(), 2u);
    EXPECT_EQ (roll.getChordLabels()[0].symbol, "Am");
    EXPECT_EQ (roll.getChordLabels()[0].numeral, "i");
    // The labels reach the loop bar's chord strip, which makes the bar taller.
    ASSERT_EQ (container.getLoopBar().getChordRegions().size(), 2u);
    EXPECT_EQ (container.getLoopBar().getChordRegions()[1].name, "G");
    EXPECT_EQ (container.getLoopBar().getHeight(), 33);

    // Tints follow the lane's key (A minor), not the project's C.
    EXPECT_EQ (roll.tonicOrDominantAt (57, 1.0), 1);
    EXPECT_EQ (roll.tonicOrDominantAt (64, 1.0), 2);
    EXPECT_EQ (roll.tonicOrDominantAt (60, 1.0), 0);

    // The same lists again rebuild nothing.
    int changes = 0;
    roll.onHarmonyContextChanged = [&] { ++changes; };
    roll.setHarmony (scales, chords);
    EXPECT_EQ (changes, 0);

    // A chord tone row lights only where its chord sounds.
    juce::Image image (juce::Image::RGB, roll.getWidth(), roll.getHeight(), true);
    {
        juce::Graphics g (image);
        roll.paintEntireComponent (g, false);
    }
    const int row = roll.rowTop (62) + 1; // D sounds in G, not in A minor
    const auto inG = image.getPixelAt (roll.xForBeat (3.1), row);
    const auto inAm = image.getPixelAt (roll.xForBeat (1.1), row);
    EXPECT_NE (inG, inAm);
}

TEST (PianoRollHarmony, SelectedChordReadoutAndChordLine)
{
    PianoRollContainer container;
    auto& roll = container.getRoll();
    auto at = [] (int pitch, double start) {
        PianoRollNote n;
        n.pitch = pitch;
        n.start = start;
        n.end = start + 1.0;
        return n;
    };
    container.replaceNotes ({at (60, 0.0), at (64, 0.0), at (67, 0.0), at (62, 0.01)});
    juce::StringArray lines;
    PianoRollContainer::chordLineListener() = [&] (const juce::String& line) { lines.add (line); };

    roll.setSelection ({0, 1, 2});
    roll.notifySelectionChanged();
    auto chord = roll.detectSelectedChord();
    ASSERT_TRUE (chord.found);
    EXPECT_EQ (chord.symbol, "C");
    EXPECT_EQ (chord.numeral, "I");
    EXPECT_EQ (chord.fit, Harmony::ChordFit::InKey);
    roll.notifySelectionChanged(); // the same line is not sent twice
    EXPECT_EQ (lines.joinIntoString ("|"), "C - Major  I  -  in key");

    roll.setSelection ({0, 1, 3}); // one starts later: no chord
    EXPECT_FALSE (roll.detectSelectedChord().found);
    PianoRollContainer::chordLineListener() = nullptr;
}
