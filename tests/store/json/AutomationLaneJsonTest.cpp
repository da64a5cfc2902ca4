/*
 * Checks how automation points and lanes are read from JSON and written back, for a lane state
 * that holds its points through a pointer and for plain vectors of lanes. Readers get literal text
 * or hand-built objects, and the tests look at the order, ranges and fallbacks of what comes out.
 * Writers are judged by the ordered list of keys they emit and by reading their output again. The
 * full round trips pass through JSON text, so number formatting is exercised along with the object
 * tree.
 */
#include "JsonTestHelpers.h"

#include "store/json/AutomationLaneJson.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// Takes ready-made vars because JSON text has no spelling for infinity or NaN, which the repair
// cases need.
juce::var pointObject (const juce::var& beat, const juce::var& value, const juce::var& curve)
{
    auto* object = new juce::DynamicObject();
    // The var takes a counted reference before any property is set, so the raw pointer never has
    // to be deleted by hand and the object lives on in the returned value.
    juce::var result (object);
    object->setProperty ("beatPosition", beat);
    object->setProperty ("value", value);
    object->setProperty ("curve", curve);
    return result;
}

TEST (AutomationLaneJson, PointsAreStableSortedByBeat)
{
    // Beats 4, 1, 1, 2 must come out as 1, 1, 2, 4. The two points on beat 1 keep their order from
    // the text, 0.2 before 0.8; a sort that is not stable could swap them and reverse the jump at
    // that beat.
    const auto lane = VirodadStore::automationLaneFromVar (parseJson (R"({"parameterId": "volume", "points": [
        {"beatPosition": 4, "value": 0.4},
        {"beatPosition": 1, "value": 0.2},
        {"beatPosition": 1, "value": 0.8},
        {"beatPosition": 2, "value": 0.1}]})"));

    // Stops the test on a wrong count, since the indexing below would run past a shorter list.
    ASSERT_EQ (lane.points->size(), 4u);
    const auto& p = *lane.points;
    EXPECT_EQ (p[0].beatPosition, 1.0);
    EXPECT_FLOAT_EQ (p[0].value, 0.2f);
    EXPECT_EQ (p[1].beatPosition, 1.0);
    EXPECT_FLOAT_EQ (p[1].value, 0.8f);
    EXPECT_EQ (p[2].beatPosition, 2.0);
    EXPECT_EQ (p[3].beatPosition, 4.0);
}

TEST (AutomationLaneJson, PointReaderRepairs)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        juce::var object;
        double beat;
        float value;
        float curve;
        const char* what;
    };

    // Values are held to 0..1 and curves to -1..1, so 1.5 gives 1 and -4 gives -1, while a beat of
    // -2 passes unchanged. A missing value reads as 0.5, but one that is not finite reads as 0.
    // Infinity is replaced, not clamped: a curve of +infinity gives 0, not 1.
    const Case cases[] = {
        {parseJson (R"({})"), 0.0, 0.5f, 0.0f, "defaults"},
        {parseJson (R"({"beatPosition": -2, "value": 1.5, "curve": -4})"), -2.0, 1.0f, -1.0f, "clamps"},
        {parseJson (R"({"value": -0.1, "curve": 3})"), 0.0, 0.0f, 1.0f, "below zero"},
        {pointObject (inf, nan, nan), 0.0, 0.0f, 0.0f, "not finite"},
        {pointObject (nan, -inf, inf), 0.0, 0.0f, 0.0f, "not finite, other signs"},
    };

    for (const auto& c : cases)
    {
        const auto point = VirodadStore::automationPointFromVar (c.object);
        EXPECT_EQ (point.beatPosition, c.beat) << c.what;
        EXPECT_EQ (point.value, c.value) << c.what;
        EXPECT_EQ (point.curve, c.curve) << c.what;
    }
}

TEST (AutomationLaneJson, PointShapes)
{
    struct Case
    {
        const char* json;
        int shape;
    };

    // Hold wins when both flags are set, and a flag that is false counts the same as a missing
    // one.
    const Case cases[] = {
        {R"({"hold": true, "scurve": true})", AutomationPointState::holdShape},
        {R"({"scurve": true})", AutomationPointState::sCurveShape},
        {R"({"hold": false})", AutomationPointState::normalShape},
        {R"({})", AutomationPointState::normalShape},
    };

    for (const auto& c : cases)
        EXPECT_EQ (VirodadStore::automationPointFromVar (parseJson (c.json)).shape, c.shape) << c.json;
}

TEST (AutomationLaneJson, PointWriterLeavesOutDefaults)
{
    AutomationPointState plain;
    plain.beatPosition = 2.0;
    plain.value = 0.25f;
    // Curve and shape are still at their defaults, so neither gets a key; the reader fills them in
    // again.
    EXPECT_EQ (keysOf (VirodadStore::automationPointToVar (plain)), keyList ({"beatPosition", "value"}));

    AutomationPointState hold = plain;
    hold.curve = 0.5f;
    hold.shape = AutomationPointState::holdShape;
    // A curve of 0.5 is written even though the point holds, and its key comes before the shape
    // flag.
    EXPECT_EQ (keysOf (VirodadStore::automationPointToVar (hold)),
               keyList ({"beatPosition", "value", "curve", "hold"}));

    AutomationPointState sCurve = plain;
    sCurve.shape = AutomationPointState::sCurveShape;
    const auto written = VirodadStore::automationPointToVar (sCurve);
    EXPECT_EQ (keysOf (written), keyList ({"beatPosition", "value", "scurve"}));
    EXPECT_TRUE (VirodadStore::automationPointFromVar (written) == sCurve);
}

TEST (AutomationLaneJson, LaneDefaultsShareTheEmptyList)
{
    const auto lane = VirodadStore::automationLaneFromVar (parseJson (R"({"parameterId": "pan"})"));
    EXPECT_EQ (lane.parameterId, "pan");
    EXPECT_TRUE (lane.enabled);
    // Compares pointers, not contents: a lane with an empty list of its own would fail here.
    EXPECT_EQ (lane.points, sharedEmptyAutomationPoints());

    EXPECT_EQ (VirodadStore::automationLaneFromVar (parseJson (R"({"points": []})")).points,
               sharedEmptyAutomationPoints());
    // A single point object in place of the array is not taken as a list of one; it counts as no
    // points.
    EXPECT_EQ (VirodadStore::automationLaneFromVar (parseJson (R"({"points": {"beatPosition": 1}})")).points,
               sharedEmptyAutomationPoints());
    EXPECT_FALSE (VirodadStore::automationLaneFromVar (parseJson (R"({"enabled": false})")).enabled);
}

TEST (AutomationLaneJson, LaneSurvivesWriteAndRead)
{
    AutomationLaneState lane;
    lane.parameterId = "track/3/volume";
    lane.enabled = false;
    // Each entry gives beat, value, curve and shape in that order, with one point for each shape.
    lane.detachPoints() = {{0.0, 0.1f, 0.0f, AutomationPointState::normalShape},
                           {2.0, 0.9f, -0.5f, AutomationPointState::sCurveShape},
                           {3.5, 0.3f, 0.0f, AutomationPointState::holdShape}};

    const auto written = VirodadStore::automationLaneToVar (lane);
    EXPECT_EQ (keysOf (written), keyList ({"parameterId", "enabled", "points"}));

    const auto read = VirodadStore::automationLaneFromVar (juce::JSON::parse (juce::JSON::toString (written)));
    EXPECT_TRUE (read == lane);
    // The lanes are equal by content although their pointers differ, because the reader built a
    // new list.
    EXPECT_NE (read.points, lane.points);
}

TEST (AutomationLaneJson, EmptyLaneWritesAnEmptyArray)
{
    const auto written = VirodadStore::automationLaneToVar (AutomationLaneState{});
    // A lane without points still writes the key, with an array rather than a void value.
    ASSERT_TRUE (written["points"].isArray());
    EXPECT_EQ (written["points"].size(), 0);
}

TEST (ClipAutomationLanes, RoundTrip)
{
    AutomationLane volume;
    volume.parameterId = "volume";
    volume.points = {{0.0, 0.2f, 0.0f, AutomationPoint::curveShape},
                     {4.0, 0.7f, 0.3f, AutomationPoint::sCurveShape},
                     {6.0, 0.1f, 0.0f, AutomationPoint::holdShape}};

    AutomationLane cutoff;
    // This lane has no points and is disabled, so the round trip covers an empty list and a false
    // flag too.
    cutoff.parameterId = "fx/1/cutoff";
    cutoff.enabled = false;

    const std::vector<AutomationLane> lanes{volume, cutoff};
    const auto payload = automationLanesToVar (lanes);

    ASSERT_TRUE (payload.isArray());
    EXPECT_EQ (payload.size(), 2);
    EXPECT_EQ (automationLanesFromVar (juce::JSON::parse (juce::JSON::toString (payload))), lanes);
}

TEST (ClipAutomationLanes, ReadsLaneKeysAndSortsPoints)
{
    // The points arrive as beats 3 and 1 and are sorted, so the value 2 ends up at index 1,
    // clamped to 1. The bare 7 keeps its slot in the result, which makes the size 2.
    const auto lanes = automationLanesFromVar (parseJson (R"([
        {"parameterId": "pan", "enabled": false,
         "points": [{"beatPosition": 3, "value": 2}, {"beatPosition": 1, "value": 0.25, "hold": true}]},
        7
    ])"));

    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_EQ (lanes[0].parameterId, "pan");
    EXPECT_FALSE (lanes[0].enabled);
    ASSERT_EQ (lanes[0].points.size(), 2u);
    EXPECT_EQ (lanes[0].points[0].beatPosition, 1.0);
    EXPECT_EQ (lanes[0].points[0].shape, AutomationPoint::holdShape);
    EXPECT_EQ (lanes[0].points[1].value, 1.0f);

    // An element that is no object is a lane of defaults.
    EXPECT_EQ (lanes[1], AutomationLane{});
}

TEST (ClipAutomationLanes, EmptyAndUnusablePayloads)
{
    const auto empty = automationLanesToVar ({});
    EXPECT_TRUE (empty.isArray());
    EXPECT_EQ (empty.size(), 0);

    EXPECT_TRUE (automationLanesFromVar ({}).empty());
    // A bad element inside an array becomes a default lane, but a payload that is no array at all
    // gives no lanes.
    EXPECT_TRUE (automationLanesFromVar (parseJson (R"({"parameterId": "volume"})")).empty());
    EXPECT_TRUE (automationLanesFromVar ("lanes").empty());
}
} // namespace
