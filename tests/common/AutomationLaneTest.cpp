/*
 * Exercises automation lanes from evaluation through editing, quantising and simplifying to their
 * JSON form and equality. The tests build lanes from literal points, call one operation and check
 * both its return value and the points left behind. Evaluation reads the shape of the earlier
 * point to get from it to the next one, and the simplify tests rely on the same rule. The JSON
 * tests go both ways and also feed in missing, mistyped and non-finite data.
 */
#include "Common/AutomationLane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
AutomationPoint pt (double beat, float value, float curve = 0.0f, std::uint8_t shape = AutomationPoint::curveShape)
{
    return {beat, value, curve, shape};
}

// Stores the points exactly in the order given, without sorting, so that a test can also set up
// stacked or out-of-order points.
AutomationLane laneOf (std::vector<AutomationPoint> points)
{
    AutomationLane lane;
    lane.parameterId = "volume";
    lane.points = std::move (points);
    return lane;
}

// ---- evaluation ----

struct EvalCase
{
    const char* name;
    std::vector<AutomationPoint> points;
    double beat;
    float expected;
};

TEST (AutomationLaneEval, ValuesAtExactBeats)
{
    // A curve of +1 raises the position within the segment to the power 8, and -1 to the power
    // 1/8. Halfway that gives about 0.0039 and 0.917.
    const float halfToTheEighth = (float)std::pow (0.5, 8.0);
    // An empty lane reads as 0.5, and a lone point holds its value on both sides. An s-curve is
    // two half-size curves, the second mirrored: at beat 1 of 4 the first half is itself half
    // done, so the result is 0.5 * 0.5^8, and at beat 3 it is 1 minus that.
    const EvalCase cases[] = {
        {"no points", {}, 3.0, 0.5f},
        {"single point before", {pt (4, 0.2f)}, 0.0, 0.2f},
        {"single point on", {pt (4, 0.2f)}, 4.0, 0.2f},
        {"single point after", {pt (4, 0.2f)}, 100.0, 0.2f},
        {"linear quarter", {pt (0, 0), pt (4, 1)}, 1.0, 0.25f},
        {"linear half", {pt (0, 0), pt (4, 1)}, 2.0, 0.5f},
        {"linear falling", {pt (0, 1), pt (4, 0)}, 3.0, 0.25f},
        {"hold just before next", {pt (0, 0.1f, 0, AutomationPoint::holdShape), pt (4, 0.9f)}, 3.999999, 0.1f},
        {"hold at next", {pt (0, 0.1f, 0, AutomationPoint::holdShape), pt (4, 0.9f)}, 4.0, 0.9f},
        {"hold after next", {pt (0, 0.1f, 0, AutomationPoint::holdShape), pt (4, 0.9f)}, 7.0, 0.9f},
        {"curve +1 mid", {pt (0, 0, 1.0f), pt (4, 1)}, 2.0, halfToTheEighth},
        {"curve -1 mid", {pt (0, 0, -1.0f), pt (4, 1)}, 2.0, (float)std::pow (0.5, 0.125)},
        {"s-curve mid", {pt (0, 0, 1.0f, AutomationPoint::sCurveShape), pt (4, 1)}, 2.0, 0.5f},
        {"s-curve first quarter",
         {pt (0, 0, 1.0f, AutomationPoint::sCurveShape), pt (4, 1)},
         1.0,
         0.5f * halfToTheEighth},
        {"s-curve third quarter",
         {pt (0, 0, 1.0f, AutomationPoint::sCurveShape), pt (4, 1)},
         3.0,
         1.0f - 0.5f * halfToTheEighth},
        {"stacked points use the later", {pt (0, 0), pt (2, 0.3f), pt (2, 0.8f), pt (4, 0.8f)}, 2.0, 0.8f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR (laneOf (c.points).valueAtBeat (c.beat), c.expected, 1.0e-6f) << c.name;
}

// Evaluating at every sample of a block gives the ramp sample for sample.
TEST (AutomationLaneEval, SampleAccurateRampAcrossABlock)
{
    // The value rises from 0 to 1 over exactly one beat, so the expected value at each sample is
    // the beat itself.
    const auto lane = laneOf ({pt (0, 0), pt (1, 1)});
    constexpr double sampleRate = 48000.0, bpm = 120.0;
    // At 120 bpm a second holds 2 beats, so a sample is 1/24000 beat and the 512 samples run from
    // 0.25 to about 0.2713.
    const double beatsPerSample = bpm / 60.0 / sampleRate;
    for (int i = 0; i < 512; ++i)
    {
        const double beat = 0.25 + i * beatsPerSample;
        ASSERT_NEAR (lane.valueAtBeat (beat), (float)beat, 1.0e-6f) << i;
    }
}

// ---- editing ----

TEST (AutomationLaneEdit, SetPointReplacesNearbyAndKeepsOrder)
{
    auto lane = laneOf ({pt (0, 0), pt (2.0, 0.3f), pt (5, 1)});
    // 2.0005 is near enough to the point at 2.0 to replace it, so the count stays at 3 and the
    // position moves to the new beat. The value 1.7 is clamped to 1, and the last argument selects
    // the hold shape.
    lane.setPointAtBeat (2.0005, 1.7f, true);
    ASSERT_EQ (lane.points.size(), 3u);
    EXPECT_DOUBLE_EQ (lane.points[1].beatPosition, 2.0005);
    EXPECT_FLOAT_EQ (lane.points[1].value, 1.0f);
    EXPECT_EQ (lane.points[1].shape, AutomationPoint::holdShape);

    // Nothing is near beat 1, so a point is added, and it must go between its neighbours rather
    // than at the end, as evaluation walks the points in time order.
    lane.setPointAtBeat (1.0, 0.4f, false);
    ASSERT_EQ (lane.points.size(), 4u);
    EXPECT_DOUBLE_EQ (lane.points[1].beatPosition, 1.0);
}

TEST (AutomationLaneEdit, RemoveByIndexAndNear)
{
    auto lane = laneOf ({pt (0, 0), pt (1, 0.5f), pt (1.0005, 0.6f), pt (3, 1)});
    // With four points the valid indices are 0 to 3. One past the end and a negative index are
    // both refused, and the lane stays as it was.
    EXPECT_FALSE (removePointAt (lane.points, 4));
    EXPECT_FALSE (removePointAt (lane.points, -1));
    // The points at 1 and 1.0005 are 0.0002 and 0.0003 away from 1.0002, so both go in one call,
    // not just the nearest.
    EXPECT_TRUE (removePointsNear (lane.points, 1.0002, 0.001));
    ASSERT_EQ (lane.points.size(), 2u);
    // The closest remaining point is a full beat away; false tells the caller that nothing was
    // removed.
    EXPECT_FALSE (removePointsNear (lane.points, 2.0, 0.001));
    EXPECT_TRUE (removePointAt (lane.points, 0));
    EXPECT_DOUBLE_EQ (lane.points[0].beatPosition, 3.0);
}

TEST (AutomationLaneEdit, QuantizeCollisionsAndNegatives)
{
    {
        auto lane = laneOf ({pt (0.9, 0.2f), pt (1.1, 0.7f)});
        // Both 0.9 and 1.1 round to beat 1, where only one point may remain. The return value is
        // the number of points dropped.
        EXPECT_EQ (lane.quantizePoints (1.0), 1);
        ASSERT_EQ (lane.points.size(), 1u);
        EXPECT_DOUBLE_EQ (lane.points[0].beatPosition, 1.0);
        EXPECT_FLOAT_EQ (lane.points[0].value, 0.7f); // the later index wins
    }
    {
        // The curve of 0.5 makes the first point a shaped one, which overrides the rule that the
        // later index wins.
        auto lane = laneOf ({pt (0.9, 0.2f, 0.5f), pt (1.1, 0.7f)});
        EXPECT_EQ (lane.quantizePoints (1.0), 1);
        EXPECT_FLOAT_EQ (lane.points[0].value, 0.2f); // a shaped point is not displaced by a plain one
    }
    {
        // Index order decides even when the later index sits earlier in time.
        auto lane = laneOf ({pt (1.1, 0.7f), pt (0.9, 0.2f)});
        lane.quantizePoints (1.0);
        EXPECT_FLOAT_EQ (lane.points[0].value, 0.2f);
    }
    {
        auto lane = laneOf ({pt (-0.4, 0.5f), pt (2.5, 0.5f)});
        // Both points move here, yet the result is 0, because it counts dropped points and not
        // moved ones.
        EXPECT_EQ (lane.quantizePoints (1.0), 0);
        EXPECT_DOUBLE_EQ (lane.points[0].beatPosition, 0.0);
        EXPECT_DOUBLE_EQ (lane.points[1].beatPosition, 3.0); // halves away from zero
    }
    auto lane = laneOf ({pt (0.3, 0.5f)});
    // A grid of 0 has no lines to round to, so the call leaves the lane untouched.
    EXPECT_EQ (lane.quantizePoints (0.0), 0);
    EXPECT_DOUBLE_EQ (lane.points[0].beatPosition, 0.3);
}

// ---- simplify ----

AutomationLane ramp (int n)
{
    // The points lie a quarter beat apart and rise evenly from 0 to 1, so each inner one is on the
    // straight line between the ends. Use n of at least 2: with a single point the value would be
    // 0 / 0.
    std::vector<AutomationPoint> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back (pt (i * 0.25, (float)i / (float)(n - 1)));
    return laneOf (pts);
}

TEST (AutomationLaneSimplify, StraightRampKeepsTheEnds)
{
    auto lane = ramp (100);
    // The return value is the number of points removed: all 98 between the two ends.
    EXPECT_EQ (simplifyAutomationPoints (lane, 0.01, true), 98);
    ASSERT_EQ (lane.points.size(), 2u);
    EXPECT_DOUBLE_EQ (lane.points[1].beatPosition, 99 * 0.25);
}

TEST (AutomationLaneSimplify, KeepsCornersBeyondTolerance)
{
    // A triangle with small wiggles: the peak stays, the wiggles go.
    auto lane = laneOf ({pt (0, 0), pt (1, 0.505f), pt (2, 1), pt (3, 0.495f), pt (4, 0)});
    // The peak is 1 away from the line between the ends and stays. Measured against the lines to
    // that peak, 0.505 and 0.495 are only 0.005 off, which is within 0.01.
    EXPECT_EQ (simplifyAutomationPoints (lane, 0.01, false), 2);
    ASSERT_EQ (lane.points.size(), 3u);
    EXPECT_DOUBLE_EQ (lane.points[1].beatPosition, 2.0);
}

TEST (AutomationLaneSimplify, EscalatesUntilSomethingGoes)
{
    // Deviation 0.03: nothing goes at 0.01 or 0.02, the pass at 0.04 removes it.
    auto lane = laneOf ({pt (0, 0), pt (1, 0.53f), pt (2, 1)});
    auto copy = lane;
    // With false as the last argument only the given tolerance is tried, so a result of 0 is
    // final. The copy keeps the original lane intact for the escalating call.
    EXPECT_EQ (simplifyAutomationPoints (copy, 0.01, false), 0);
    EXPECT_EQ (copy.points.size(), 3u);
    EXPECT_EQ (simplifyAutomationPoints (lane, 0.01, true), 1);
    EXPECT_EQ (lane.points.size(), 2u);

    // Beyond 0.5 nothing more is tried.
    auto big = laneOf ({pt (0, 0), pt (1, 0.0f), pt (2, 0)});
    // The middle point now stands 0.6 away from the flat line through its neighbours, so it
    // outlasts even the largest tolerance.
    big.points[1].value = 0.6f;
    EXPECT_EQ (simplifyAutomationPoints (big, 0.01, true), 0);
}

TEST (AutomationLaneSimplify, ShapedPointsAndTheirFollowersStay)
{
    std::vector<AutomationPoint> pts;
    for (int i = 0; i < 6; ++i)
        pts.push_back (pt (i, (float)i / 5.0f, 0.3f));
    auto curved = laneOf (pts);
    // The values alone form a straight ramp that would shrink to its ends; the curve of 0.3 on
    // each point is what keeps them.
    EXPECT_EQ (simplifyAutomationPoints (curved, 0.01, true), 0);
    EXPECT_EQ (curved.points.size(), 6u);

    auto lane = ramp (6);
    // A shape governs the stretch up to the next point, so removing point 3 would stretch the hold
    // beyond its end at beat 0.75. That is why points 2 and 3 both stay, along with the ends 0 and
    // 5.
    lane.points[2].shape = AutomationPoint::holdShape;
    EXPECT_EQ (simplifyAutomationPoints (lane, 0.01, true), 2); // points 1 and 4 go
    ASSERT_EQ (lane.points.size(), 4u);
    EXPECT_DOUBLE_EQ (lane.points[1].beatPosition, 0.5);
    EXPECT_DOUBLE_EQ (lane.points[2].beatPosition, 0.75);
}

TEST (AutomationLaneSimplify, NothingForShortLanesOrBadTolerance)
{
    auto lane = ramp (2);
    // The first and last points are kept, so two points leave nothing to remove.
    EXPECT_EQ (simplifyAutomationPoints (lane, 0.01, true), 0);
    auto three = ramp (3);
    // The middle point lies exactly on the line, so a usable tolerance would remove it. Zero and
    // NaN must therefore be refused up front, also when escalation is on: doubling either one
    // would never get anywhere.
    EXPECT_EQ (simplifyAutomationPoints (three, 0.0, true), 0);
    EXPECT_EQ (simplifyAutomationPoints (three, std::nan (""), true), 0);
    EXPECT_EQ (three.points.size(), 3u);
}

TEST (AutomationLaneSimplify, CoincidentEndsMeasureFromTheFirst)
{
    // The ends share beat 1, so the line between them has no length to interpolate over. The
    // middle point is compared with the first value instead: 0.205 - 0.2 is 0.005, which is within
    // 0.01.
    auto lane = laneOf ({pt (1, 0.2f), pt (1, 0.205f), pt (1, 0.8f)});
    EXPECT_EQ (simplifyAutomationPoints (lane, 0.01, false), 1);
    ASSERT_EQ (lane.points.size(), 2u);
    EXPECT_FLOAT_EQ (lane.points[1].value, 0.8f);
}

// ---- JSON ----

TEST (AutomationLaneJson, PointWritesOnlyWhatIsSet)
{
    // A zero curve and the default shape are left out of the object, and the reader fills them in
    // again, so plain points stay small.
    const auto plain = automationPointToVar (pt (1.5, 0.25f));
    ASSERT_NE (plain.getDynamicObject(), nullptr);
    EXPECT_EQ (plain.getDynamicObject()->getProperties().size(), 2);
    EXPECT_EQ (juce::JSON::toString (plain, true), "{\"beatPosition\": 1.5, \"value\": 0.25}");

    // Each special shape has its own flag, and only the flag of the current shape is written.
    const auto hold = automationPointToVar (pt (0, 1, 0.5f, AutomationPoint::holdShape));
    EXPECT_TRUE (hold.hasProperty ("curve"));
    EXPECT_TRUE ((bool)hold["hold"]);
    EXPECT_FALSE (hold.hasProperty ("scurve"));

    const auto s = automationPointToVar (pt (0, 1, 0, AutomationPoint::sCurveShape));
    EXPECT_TRUE ((bool)s["scurve"]);
    EXPECT_FALSE (s.hasProperty ("hold"));
}

struct ReadCase
{
    const char* json;
    double beat;
    float value;
    float curve;
    std::uint8_t shape;
};

TEST (AutomationLaneJson, PointReadDefaultsAndClamps)
{
    // A missing value reads as 0.5, values are clamped to 0..1 and curves to -1..1, while a
    // negative beat passes unchanged. Text that is a number counts as one, and other text falls
    // back to the default. When both flags are set, hold takes precedence.
    const ReadCase cases[] = {
        {"{}", 0.0, 0.5f, 0.0f, AutomationPoint::curveShape},
        {"{\"beatPosition\": 2, \"value\": 1.7}", 2.0, 1.0f, 0.0f, AutomationPoint::curveShape},
        {"{\"value\": -3, \"curve\": 4}", 0.0, 0.0f, 1.0f, AutomationPoint::curveShape},
        {"{\"curve\": -9}", 0.0, 0.5f, -1.0f, AutomationPoint::curveShape},
        {"{\"beatPosition\": \"3.5\", \"value\": \"0.25\"}", 3.5, 0.25f, 0.0f, AutomationPoint::curveShape},
        {"{\"value\": \"abc\"}", 0.0, 0.5f, 0.0f, AutomationPoint::curveShape},
        {"{\"hold\": true, \"scurve\": true}", 0.0, 0.5f, 0.0f, AutomationPoint::holdShape},
        {"{\"hold\": false, \"scurve\": 1}", 0.0, 0.5f, 0.0f, AutomationPoint::sCurveShape},
        {"{\"beatPosition\": -2}", -2.0, 0.5f, 0.0f, AutomationPoint::curveShape},
    };
    for (const auto& c : cases)
    {
        const auto p = automationPointFromVar (juce::JSON::parse (c.json));
        EXPECT_DOUBLE_EQ (p.beatPosition, c.beat) << c.json;
        EXPECT_FLOAT_EQ (p.value, c.value) << c.json;
        EXPECT_FLOAT_EQ (p.curve, c.curve) << c.json;
        EXPECT_EQ (p.shape, c.shape) << c.json;
    }
}

TEST (AutomationLaneJson, NonFiniteNumbersAreZeroed)
{
    auto* obj = new juce::DynamicObject();
    // The var shares ownership of the object by reference count, so obj stays usable while v lives
    // and must not be deleted. It is built by hand because JSON has no notation for infinity or
    // NaN.
    juce::var v (obj);
    obj->setProperty ("beatPosition", std::numeric_limits<double>::infinity());
    obj->setProperty ("value", std::nan (""));
    obj->setProperty ("curve", -std::numeric_limits<double>::infinity());
    const auto p = automationPointFromVar (v);
    EXPECT_EQ (p.beatPosition, 0.0);
    // A value that is present but not finite becomes 0, unlike a missing one, which becomes 0.5.
    EXPECT_EQ (p.value, 0.0f);
    EXPECT_EQ (p.curve, 0.0f);

    // The double itself is finite, so a finiteness test made only before narrowing to float would
    // miss it. The result is 0, not the upper limit of 1.
    obj->setProperty ("value", 1.0e300); // infinite as a float
    EXPECT_EQ (automationPointFromVar (v).value, 0.0f);
}

TEST (AutomationLaneJson, LaneRoundTripAndSorting)
{
    auto lane = laneOf ({pt (0, 0.1f, 0.25f), pt (1, 0.2f, 0, AutomationPoint::holdShape),
                         pt (2, 0.3f, -0.5f, AutomationPoint::sCurveShape), pt (3, 0.4f)});
    lane.parameterId = "effect:2:cutoff";
    lane.enabled = false;

    const auto text = juce::JSON::toString (lane.toVar(), true, 15);
    // Float values such as 0.1f pass through decimal text here, and the comparison allows for tiny
    // differences. The four points cover each shape and both signs of curve.
    const auto back = AutomationLane::fromVar (juce::JSON::parse (text));
    EXPECT_EQ (back, lane);

    const auto unsorted = automationLaneFromVar (
        juce::JSON::parse ("{\"parameterId\": \"pan\", \"points\": [{\"beatPosition\": 3, \"value\": 0.1},"
                           "{\"beatPosition\": 1, \"value\": 0.2}, {\"beatPosition\": 3, \"value\": 0.3}]}"));
    // The text has no enabled key, and a lane without one counts as enabled.
    EXPECT_TRUE (unsorted.enabled);
    ASSERT_EQ (unsorted.points.size(), 3u);
    EXPECT_FLOAT_EQ (unsorted.points[0].value, 0.2f);
    EXPECT_FLOAT_EQ (unsorted.points[1].value, 0.1f); // stable for equal positions
    EXPECT_FLOAT_EQ (unsorted.points[2].value, 0.3f);
}

TEST (AutomationLaneJson, EmptyAndMalformedLanes)
{
    AutomationLane empty;
    const auto v = automationLaneToVar (empty);
    // An empty lane still writes its points as an (empty) array.
    ASSERT_TRUE (v["points"].isArray());
    EXPECT_EQ (v["points"].size(), 0);
    EXPECT_EQ (juce::JSON::toString (v, true), "{\"parameterId\": \"\", \"enabled\": true, \"points\": []}");
    EXPECT_EQ (automationLaneFromVar (v), empty);

    // Points that are not an array give an empty lane instead of an error, and the number 0 is
    // accepted as false.
    const auto bad = automationLaneFromVar (juce::JSON::parse ("{\"points\": \"nope\", \"enabled\": 0}"));
    EXPECT_TRUE (bad.points.empty());
    EXPECT_FALSE (bad.enabled);
    EXPECT_EQ (bad.parameterId, "");

    // Something that is not an object at all gives a default lane, so callers need no check of
    // their own beforehand.
    EXPECT_EQ (automationLaneFromVar (juce::var (5)), AutomationLane{});
}

TEST (AutomationLaneEquality, UsesTolerances)
{
    auto a = laneOf ({pt (1.0, 0.5f)});
    auto b = a;
    // A shift of 5e-10 beats still counts as equal, whereas the 1e-8 further down does not.
    // Because of the tolerance, equality does not carry over a chain of small steps.
    b.points[0].beatPosition += 5.0e-10;
    b.points[0].value += 5.0e-7f;
    EXPECT_EQ (a, b);
    // Shape and the enabled flag have no tolerance; any difference there makes the lanes unequal.
    b.points[0].shape = AutomationPoint::holdShape;
    EXPECT_NE (a, b);
    // Starting again from a clean copy makes sure the next inequality comes from that one change
    // alone.
    b = a;
    b.points[0].beatPosition += 1.0e-8;
    EXPECT_NE (a, b);
    b = a;
    b.enabled = false;
    EXPECT_NE (a, b);
}
} // namespace
