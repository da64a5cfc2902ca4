/*
 * Checks the lookup that turns a text anchor such as "lanes/markers/at/8" into a rectangle to
 * press and an x position. Each test lays out one lane at 20 pixels per beat, so beats convert to
 * pixels by hand, then asks for anchors that must resolve and others that must be refused. In an
 * anchor, "at" names an item by beat, while "beat" names a spot that has to be free. Several
 * checks feed the rectangle's centre back into the lane's own hit test, to prove that a press
 * there reaches the right item.
 */
#include "arrangement/lanes/HarmonyLane.h"
#include "arrangement/lanes/MarkerLane.h"
#include "arrangement/lanes/TempoLane.h"
#include "arrangement/lanes/TimeSignatureLane.h"

#include <gtest/gtest.h>

#include <cmath>

// Where scripted gestures press on the marker and time-signature lanes: free
// spots, items at a beat, and only the part of an item that others leave visible.
namespace
{
using Virodad::LanesGesture::parseAnchor;

// x starts at -1, left of the lane, so a lookup that writes nothing cannot pass for beat 0.
struct Found
{
    bool ok = false;
    juce::Rectangle<float> area;
    float x = -1.0f;
};

template <typename Lane>
Found find (const Lane& lane, const char* anchor)
{
    Found f;
    f.ok = lane.findGestureTarget (parseAnchor (anchor), f.area, f.x);
    return f;
}

TEST (RulerLaneGestureTargets, MarkerLaneSpotsItemsAndFlags)
{
    MarkerLane lane;
    lane.setBounds (0, 0, 800, 20);
    lane.setPixelsPerBeat (20.0);
    lane.setMarkers ({{8.0, "Verse", "", 0}, {8.5, "Fill", "", 0}, {16.0, "Chorus", "", 0}}, 0.0, 32.0);

    auto f = find (lane, "lanes/markers/beat/4");
    ASSERT_TRUE (f.ok);
    // Beat 4 is x = 80. The 8 by 8 square is centred on (80.5, 10): the middle of pixel column 80
    // and of the 20-pixel height.
    EXPECT_EQ (f.area, juce::Rectangle<float> (76.5f, 6.0f, 8.0f, 8.0f));
    EXPECT_FLOAT_EQ (f.x, 80.0f);
    EXPECT_FALSE (find (lane, "lanes/markers/beat/16").ok) << "a chip lies there";

    // The marker at 8 is half covered by the one at 8.5: only its visible part is pressed.
    f = find (lane, "lanes/markers/at/8");
    ASSERT_TRUE (f.ok);
    EXPECT_FLOAT_EQ (f.x, 160.0f);
    EXPECT_FLOAT_EQ (f.area.getX(), 160.0f);
    // The marker at 8.5 begins at x = 170 and covers the rest, so the area must end there.
    EXPECT_LE (f.area.getRight(), 170.0f);
    const auto items = lane.buildItems();
    EXPECT_EQ (items[(size_t) lane.itemIndexAt (f.area.getCentre().roundToInt())].label, "Verse");

    f = find (lane, "lanes/markers/at/16");
    ASSERT_TRUE (f.ok);
    EXPECT_EQ (items[(size_t) lane.itemIndexAt (f.area.getCentre().roundToInt())].label, "Chorus");
    EXPECT_FALSE (find (lane, "lanes/markers/at/9").ok) << "no marker there";

    f = find (lane, "lanes/markers/start");
    ASSERT_TRUE (f.ok);
    EXPECT_FLOAT_EQ (f.x, 0.0f);
    f = find (lane, "lanes/markers/end");
    ASSERT_TRUE (f.ok);
    EXPECT_FLOAT_EQ (f.x, 640.0f);
    EXPECT_FALSE (find (lane, "lanes/signatures/at/0").ok) << "another lane's anchor";
    EXPECT_FALSE (find (lane, "lanes/markers").ok) << "a whole lane is no press point";
}

TEST (RulerLaneGestureTargets, TimeSignatureLaneSpotsAndChanges)
{
    TimeSignatureLane lane;
    lane.setBounds (0, 0, 800, 22);
    lane.setPixelsPerBeat (20.0);
    // Changes are given by bar: bar 2 follows two 4/4 bars, hence beat 8 and x = 160. Beat 4
    // begins a bar too, but one without a change, so "at/4" finds nothing.
    lane.setTimeSignature (4, 4, {{0, 4, 4, 0}, {2, 3, 4, 0}});

    auto f = find (lane, "lanes/signatures/at/8");
    ASSERT_TRUE (f.ok) << "bar 2 starts at beat 8";
    EXPECT_FLOAT_EQ (f.x, 160.0f);
    EXPECT_EQ (lane.chipIndexAt (f.area.getCentre().roundToInt()), 1);
    EXPECT_FALSE (find (lane, "lanes/signatures/at/4").ok);
    EXPECT_FALSE (find (lane, "lanes/signatures/beat/8").ok) << "a chip lies there";
    f = find (lane, "lanes/signatures/beat/20");
    ASSERT_TRUE (f.ok);
    EXPECT_EQ (f.area, juce::Rectangle<float> (396.5f, 7.0f, 8.0f, 8.0f));
}

TEST (RulerLaneGestureTargets, TempoLanePointsSpotsAndCurveHandles)
{
    TempoLane lane;
    lane.setBounds (0, 0, 800, 80);
    lane.setPixelsPerBeat (20.0);
    lane.setTempo (120.0, {{0.0, 100.0, true}, {8.0, 140.0}}); // a ramp, then the end
    const double low = lane.getDisplayMin(), high = lane.getDisplayMax();
    ASSERT_LT (low, 100.0);
    ASSERT_GT (high, 140.0);

    auto f = find (lane, "lanes/tempo/at/8");
    ASSERT_TRUE (f.ok);
    EXPECT_FLOAT_EQ (f.x, 160.0f);
    float y = 0.0f;
    ASSERT_TRUE (lane.bpmToY (140.0, y));
    EXPECT_NEAR (f.area.getCentreY(), y, 1e-3);
    EXPECT_FALSE (find (lane, "lanes/tempo/at/4").ok) << "no point there";

    // A spot off the curve is free; one on a point is not.
    f = find (lane, ("lanes/tempo/beat/20/bpm/" + juce::String ((int) std::floor (high))).toRawUTF8());
    EXPECT_TRUE (f.ok);
    EXPECT_FLOAT_EQ (f.x, 400.0f);
    EXPECT_FALSE (find (lane, "lanes/tempo/beat/8/bpm/140").ok);
    EXPECT_FALSE (find (lane, ("lanes/tempo/beat/20/bpm/" + juce::String ((int) high + 20)).toRawUTF8()).ok)
        << "outside the lane's range";

    // The ramp between the two points has its handle halfway; the last point has none.
    f = find (lane, "lanes/tempo/at/0/curve");
    ASSERT_TRUE (f.ok);
    // Halfway between beats 0 and 8 is beat 4, x = 80.
    EXPECT_NEAR (f.x, 80.0f, 0.5f);
    EXPECT_FALSE (find (lane, "lanes/tempo/at/8/curve").ok);
}

TEST (RulerLaneGestureTargets, HarmonyLaneRowsChordsAndScaleChanges)
{
    HarmonyLane lane;
    lane.setBounds (0, 0, 800, 40);
    lane.setPixelsPerBeat (20.0);
    Virodad::HarmonyChordEvent chord;
    chord.id = 1;
    chord.beat = 4.0;
    chord.length = 4.0;
    chord.qualityId = "maj";
    lane.setHarmonyEvents ({{0.0, 0, "major"}, {8.0, 7, "major"}}, {chord});

    // Unlike the marker lane, this lane gives an area for a whole-lane anchor. "scale" is the
    // lower of its two 20-pixel rows.
    EXPECT_EQ (find (lane, "lanes/harmony").area, juce::Rectangle<float> (0.0f, 0.0f, 800.0f, 40.0f));
    EXPECT_EQ (find (lane, "lanes/scale").area, juce::Rectangle<float> (0.0f, 20.0f, 800.0f, 20.0f));
    // Beat 5 lies inside the chord from 4 to 8 and still finds it. The area runs from 85 to 155,
    // leaving 5 pixels at each edge, and "end" takes the strip from 155 to 160. x is the chord's
    // edge, not the beat asked for.
    auto f = find (lane, "lanes/chords/at/5");
    ASSERT_TRUE (f.ok);
    EXPECT_EQ (f.area, juce::Rectangle<float> (85.0f, 2.0f, 70.0f, 16.0f));
    EXPECT_FLOAT_EQ (f.x, 80.0f);
    f = find (lane, "lanes/chords/at/4/end");
    ASSERT_TRUE (f.ok);
    EXPECT_EQ (f.area, juce::Rectangle<float> (155.0f, 2.0f, 5.0f, 16.0f));
    EXPECT_FLOAT_EQ (f.x, 160.0f);
    EXPECT_FALSE (find (lane, "lanes/chords/beat/5").ok) << "the chord lies there";
    EXPECT_TRUE (find (lane, "lanes/chords/beat/12").ok);
    f = find (lane, "lanes/scale/at/8");
    ASSERT_TRUE (f.ok);
    EXPECT_FLOAT_EQ (f.x, 160.0f);
    EXPECT_EQ (lane.scaleChangeIndexAtPoint (f.area.getCentre().roundToInt()), 1);
    // A scale change is matched by its own beat, unlike a chord: 9 finds none, although the change
    // at 8 comes just before it.
    EXPECT_FALSE (find (lane, "lanes/scale/at/9").ok);
}
} // namespace
