/*
 * Checks the pure calculations behind the editor displays: arpeggio events, limiter curve, pitch
 * notes and spectrum line. Each test fills in plain settings or levels, calls one builder and
 * compares the returned events, levels or path geometry with values worked out by hand. No editor
 * component or audio processing is needed. Some tests reuse their settings or path for a second
 * case, so the order of steps within them matters.
 */
#include "effects/framework/EditorDisplay.h"

#include <gtest/gtest.h>

#include <vector>

using namespace EditorDisplay;

namespace
{
std::vector<int> notesOf (const std::vector<ArpPreviewEvent>& events)
{
    std::vector<int> out;
    for (const auto& e : events)
        out.push_back (e.note);
    return out;
}
} // namespace

TEST (ArpPreview, UpAndDownOverTwoOctavesAlternates)
{
    ArpPreviewSettings s;
    s.mode = 2;
    s.octaveRange = 2;
    s.syncDivision = 4;
    const auto events = buildArpPreview (s);
    // 32 steps of a quarter beat fill a preview of eight beats.
    ASSERT_EQ (events.size(), 32u);
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ (events[i].note, i % 2 == 0 ? 60 : 72) << i;
        EXPECT_FLOAT_EQ (events[i].beat, 0.25f * (float)i);
        EXPECT_FLOAT_EQ (events[i].lengthBeats, 0.25f);
    }

    // Three octaves show the turn: the top note 84 sounds once, then the line walks back down.
    // With two octaves the same rule leaves a plain alternation.
    s.octaveRange = 3;
    const auto three = notesOf (buildArpPreview (s));
    EXPECT_EQ (std::vector<int> (three.begin(), three.begin() + 5), (std::vector<int>{60, 72, 84, 72, 60}));
}

TEST (ArpPreview, RandomIsSeededAndGroovesShapeSteps)
{
    ArpPreviewSettings s;
    s.mode = 3;
    s.octaveRange = 2;
    s.syncDivision = 2; // one beat a step: 8 events
    // The exact sequence is pinned, so a change of seed, or of how many random numbers a step
    // draws, fails here.
    EXPECT_EQ (notesOf (buildArpPreview (s)), (std::vector<int>{60, 60, 72, 60, 60, 60, 72, 60}));

    // "Waltz Pulse": chords of both octaves; gate 1.1 x 0.7, velocity 1.1 then 0.7.
    s.mode = 0;
    s.groove = 33;
    // Eight one-beat steps with two notes each give 16 events. Notes of a chord are neighbours in
    // the list, so index 2 is the first note of the second step.
    const auto waltz = buildArpPreview (s);
    ASSERT_EQ (waltz.size(), 16u);
    EXPECT_EQ (waltz[0].note, 60);
    EXPECT_EQ (waltz[1].note, 72);
    EXPECT_FLOAT_EQ (waltz[1].beat, 0.0f);
    EXPECT_NEAR (waltz[0].lengthBeats, 0.77f, 1e-6f);
    EXPECT_FLOAT_EQ (waltz[2].velocity, 0.7f);

    // "House Stab" starts with a rest; free rate 250 ms is half a beat.
    s.groove = 3;
    s.tempoSync = false;
    s.rateMs = 250.0f;
    const auto stab = buildArpPreview (s);
    ASSERT_FALSE (stab.empty());
    // The first step is silent, so the first event sits one step in, at half a beat. Mode and
    // octave range still hold from the case above.
    EXPECT_FLOAT_EQ (stab[0].beat, 0.5f);
}

TEST (LimiterCurve, OutputLevelsOfTheThreeModes)
{
    struct Case
    {
        int mode;
        float threshold, gain, ceiling, input, expected;
    };
    // Mode 2 adds the gain and cuts at the ceiling: -10 + 6 = -4, and -0.5 stops at -1. Modes 0
    // and 1 agree at -40 and 0 dB but part at -12 dB, where mode 0 takes off 0.45 dB and mode 1
    // takes off 1.125 dB.
    const Case cases[] = {
        {2, 0.5f, 0.0f, -1.0f, -30.0f, -30.0f}, {2, 0.5f, 0.0f, -1.0f, -0.5f, -1.0f},
        {2, 0.5f, 6.0f, 0.0f, -10.0f, -4.0f},   {1, 0.0f, 0.0f, 0.0f, -12.0f, -13.125f},
        {1, 0.0f, 0.0f, 0.0f, 0.0f, -10.8f},    {1, 0.0f, 0.0f, 0.0f, -40.0f, -40.0f},
        {0, 0.0f, 0.0f, 0.0f, -40.0f, -40.0f},  {0, 0.0f, 0.0f, 0.0f, 0.0f, -10.8f},
        {0, 0.0f, 0.0f, 0.0f, -12.0f, -12.45f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (limiterCurveOutputDb ({c.mode, c.threshold, c.gain, c.ceiling}, c.input, -60.0f), c.expected,
                     1e-3f)
            << c.mode << " " << c.input;
}

TEST (LimiterCurve, PathsSpanTheArea)
{
    juce::Path line, fill;
    // The output axis runs from -60 to 20 dB over 80 pixels, one pixel per dB, so the ceiling of
    // -1 dB lies at y = 21.
    buildLimiterCurvePaths ({2, 0.5f, 0.0f, -1.0f}, {0.0f, 0.0f, 219.0f, 80.0f}, -60.0f, 0.0f, -60.0f, 20.0f, line,
                            fill);
    const auto bounds = line.getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 0.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), 219.0f);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 80.0f);                      // -60 dB in, -60 dB out
    EXPECT_NEAR (bounds.getY(), 80.0f - 80.0f * 59.0f / 80.0f, 1e-3); // flat at -1 dB
    EXPECT_FLOAT_EQ (fill.getBounds().getBottom(), 80.0f);
    // x = 200 is an input of about -5.2 dB, where the curve runs near y = 25; a point at y = 70 is
    // below it and so inside the fill.
    EXPECT_TRUE (fill.contains (200.0f, 70.0f));
}

TEST (PitchPreview, SoundingNotesOrDemonstration)
{
    std::array<float, 128> levels{};
    // With no level set, a demonstration chord of 60, 64 and 67 is shifted by 62. The third note
    // would be 129, past the MIDI top of 127, so it is flagged and keeps its unshifted number.
    auto demo = buildPitchPreview (62, levels);
    ASSERT_EQ (demo.size(), 3u);
    EXPECT_EQ (demo[0].playedNote, 122);
    EXPECT_EQ (demo[1].playedNote, 126);
    EXPECT_TRUE (demo[2].outOfRange);
    EXPECT_EQ (demo[2].playedNote, 67);
    EXPECT_FALSE (demo[1].outOfRange);

    for (int k = 30; k < 50; ++k)
        levels[(size_t)k] = 0.5f;
    // Too quiet to count as sounding, so the list goes from 30 straight to 32. Of the 19 notes
    // left, eight are shown.
    levels[31] = 0.005f;
    const auto sounding = buildPitchPreview (4, levels);
    ASSERT_EQ (sounding.size(), 8u);
    EXPECT_EQ (sounding[0].playedNote, 30);
    // Levels are indexed by the note that sounds, so the source is found by taking the shift away:
    // 30 - 4 = 26.
    EXPECT_EQ (sounding[0].sourceNote, 26);
    EXPECT_EQ (sounding[1].playedNote, 32);
}

TEST (SpectrumPath, QuadraticsThroughMidpoints)
{
    const float bands[3] = {0.0f, 1.0f, 0.5f};
    juce::Path path;
    buildSpectrumPath (path, 3, bands, 3, {0.0f, 0.0f, 100.0f, 100.0f});
    std::vector<std::vector<float>> elements;
    for (juce::Path::Iterator it (path); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            elements.push_back ({it.x1, it.y1});
        else if (it.elementType == juce::Path::Iterator::quadraticTo)
            elements.push_back ({it.x1, it.y1, it.x2, it.y2});
    }
    // The bands become the points (0,100), (50,0) and (100,50). Inner points serve as control
    // points and the curves end halfway between neighbours, as at (25,50); a straight line reaches
    // the last point.
    EXPECT_EQ (elements, (std::vector<std::vector<float>>{{0, 100}, {0, 100, 25, 50}, {50, 0, 75, 25}, {100, 50}}));

    buildSpectrumPath (path, 1, bands, 3, {0.0f, 0.0f, 100.0f, 100.0f});
    // The path still held the curve from above, so this also shows that the builder clears it
    // first.
    EXPECT_TRUE (path.isEmpty());
}
