/*
 * Checks how readReaperTempo turns the TEMPO line and the tempo envelope into a seconds-to-beats
 * map and into the tempo and meter points of the document. readText() wraps a body in a project
 * chunk, parses it and returns the reading. The expected beats follow from the area under the
 * tempo curve, and meter changes are expected on whole bars.
 */
#include "interchange/rpp/ReaperTempoMap.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
ReaperTempoReading readText (const juce::String& body)
{
    const auto parsed = parseReaperChunks ("<REAPER_PROJECT 0.1\n" + body + "\n>\n");
    EXPECT_TRUE (parsed.ok) << parsed.error;
    return readReaperTempo (parsed.root);
}
} // namespace

TEST (ReaperTempoMap, BaseTempoAndClamps)
{
    const auto none = readText ("");
    EXPECT_EQ (none.bpm, 120.0);
    EXPECT_EQ (none.beatsPerBar, 4);
    // The map has a point even for a constant tempo, while the document's point lists stay void
    // when nothing changes.
    EXPECT_EQ (none.map.getPoints().size(), 1u);
    EXPECT_TRUE (none.tempoPoints.isVoid());
    EXPECT_TRUE (none.meterPoints.isVoid());
    EXPECT_DOUBLE_EQ (none.map.secondsToBeats (3.0), 6.0);

    EXPECT_EQ (readText ("TEMPO 300 4 4").bpm, 300.0);
    // Tempo is limited to the range 20 to 999.
    EXPECT_EQ (readText ("TEMPO 5").bpm, 20.0);
    EXPECT_EQ (readText ("TEMPO 1500").bpm, 999.0);
    // 40 beats per bar are limited to 32, and a beat unit of 3 falls back to 4.
    const auto odd = readText ("TEMPO 100 40 3");
    EXPECT_EQ (odd.beatsPerBar, 32);
    EXPECT_EQ (odd.beatUnit, 4);
}

TEST (ReaperTempoMap, LinearAndSquareShapes)
{
    // Shape 0 ramps to the next point. From 60 to 120 BPM over 10 s the mean is 90, or 1.5 beats a
    // second, giving 15 beats. In the first 5 s the mean is 75, giving 6.25.
    const auto linear = readText ("<TEMPOENVEX\nPT 0 60 0\nPT 10 120 1\n>");
    EXPECT_DOUBLE_EQ (linear.map.secondsToBeats (10.0), 15.0);
    EXPECT_DOUBLE_EQ (linear.map.secondsToBeats (5.0), 6.25);
    EXPECT_DOUBLE_EQ (linear.map.tempoAt (5.0), 90.0);
    EXPECT_TRUE (linear.hasLinearTempoRamps);
    ASSERT_TRUE (linear.tempoPoints.isArray());
    EXPECT_EQ (linear.tempoPoints.size(), 2);
    // The ramp mark sits on the point where the ramp begins; the last point has none.
    EXPECT_TRUE ((bool) linear.tempoPoints[0].getProperty ("ramp", false));
    EXPECT_FALSE (linear.tempoPoints[1].hasProperty ("ramp"));
    EXPECT_DOUBLE_EQ ((double) linear.tempoPoints[1].getProperty ("beat", 0.0), 15.0);

    // Shape 1 holds 60 BPM until the next point, so 10 s are 10 beats.
    const auto square = readText ("<TEMPOENVEX\nPT 0 60 1\nPT 10 120 1\n>");
    EXPECT_DOUBLE_EQ (square.map.secondsToBeats (10.0), 10.0);
    EXPECT_FALSE (square.hasLinearTempoRamps);
}

TEST (ReaperTempoMap, MeterFromTheEnvelope)
{
    // The meter is one number: the numerator plus 65536 times the denominator. A point at time 0
    // replaces both the tempo and the meter of the TEMPO line.
    const auto first = readText ("TEMPO 120 4 4\n<TEMPOENVEX\nPT 0 90 1 " + juce::String (3 + 8 * 65536) + "\n>");
    EXPECT_EQ (first.bpm, 90.0);
    EXPECT_EQ (first.beatsPerBar, 3);
    EXPECT_EQ (first.beatUnit, 8);

    // 4 s at 120 BPM are 8 beats, exactly two bars of 4/4. Index 0 holds the opening meter, so the
    // change is at index 1.
    const auto exact = readText ("<TEMPOENVEX\nPT 4 120 1 " + juce::String (7 + 4 * 65536) + "\n>");
    ASSERT_TRUE (exact.meterPoints.isArray());
    EXPECT_EQ ((int) exact.meterPoints[1].getProperty ("bar", -1), 2);
    EXPECT_EQ (exact.roundedMeterChanges, 0);

    // 4.5 s are 9 beats or 2.25 bars; the change moves to bar 2 and is counted as rounded.
    const auto rounded = readText ("<TEMPOENVEX\nPT 4.5 120 1 " + juce::String (7 + 4 * 65536) + "\n>");
    EXPECT_EQ ((int) rounded.meterPoints[1].getProperty ("bar", -1), 2);
    EXPECT_EQ (rounded.roundedMeterChanges, 1);

    // The second change lies only 0.2 beats after the first and would round to the same bar, so it
    // is pushed to the next one.
    const auto close = readText ("<TEMPOENVEX\nPT 4 120 1 " + juce::String (3 + 4 * 65536) + "\nPT 4.1 120 1 "
                                 + juce::String (5 + 4 * 65536) + "\n>");
    ASSERT_EQ (close.meterPoints.size(), 3);
    EXPECT_EQ ((int) close.meterPoints[2].getProperty ("bar", -1), (int) close.meterPoints[1].getProperty ("bar", -1) + 1);

    // The limits of the TEMPO line hold here too: 40 becomes 32 and 3 becomes 4.
    const auto badParts = readText ("<TEMPOENVEX\nPT 2 120 1 " + juce::String (40 + 3 * 65536) + "\n>");
    EXPECT_EQ ((int) badParts.meterPoints[1].getProperty ("numerator", -1), 32);
    EXPECT_EQ ((int) badParts.meterPoints[1].getProperty ("denominator", -1), 4);
}
