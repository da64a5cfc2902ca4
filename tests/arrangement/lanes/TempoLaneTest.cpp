/*
 * Checks how a tempo lane picks its display range, edits its points and reports them. Some tests
 * call the lane's editing callbacks directly and others send mouse events, but drags follow one
 * rule: the lane changes its own points while the gesture runs and hands the full list to
 * onTempoPointsChanged when it ends. Until then a list set from outside is ignored, so it cannot
 * undo the drag. Whether a segment is a ramp is stored on the point where it begins.
 */
#include "arrangement/lanes/TempoLane.h"

#include "support/GoldenImages.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using Virodad::TempoPoint;

namespace
{
TempoPoint at (double beat, double bpm, bool ramp = false)
{
    return {beat, bpm, ramp, 0.0f, false};
}

TEST (TempoLane, TheDisplayRangeFitsAroundTheTempo)
{
    struct Case
    {
        std::vector<TempoPoint> points;
        double bpm, low, high;
    };
    // Without points the bpm value sets the range. With points they decide: 90 and 200 give 80 to
    // 220, whatever the 120 says. Near the limits the window is shifted, not cut, and stays 40
    // wide: 5 gives 1 to 41, and 990 gives 959 to 999.
    const Case cases[]{
        {{}, 120.0, 100.0, 140.0},
        {{}, 90.0, 70.0, 110.0},
        {{at (0, 90), at (8, 200)}, 120.0, 80.0, 220.0},
        {{at (0, 5)}, 5.0, 1.0, 41.0},
        {{at (0, 990)}, 990.0, 959.0, 999.0},
    };
    for (const auto& c : cases)
    {
        TempoLane lane;
        lane.setTempo (c.bpm, c.points);
        EXPECT_EQ (lane.getDisplayMin(), c.low) << c.bpm;
        EXPECT_EQ (lane.getDisplayMax(), c.high) << c.bpm;
        EXPECT_EQ (lane.minBpmText(), juce::String ((int)c.low));
    }
}

TEST (TempoLane, ADragReportsOnceAtItsEndAndTheRangeThenGrows)
{
    TempoLane lane;
    lane.setBounds (0, 0, 800, 44);
    std::vector<std::vector<TempoPoint>> reports;
    lane.onTempoPointsChanged = [&] (const std::vector<TempoPoint>& p) { reports.push_back (p); };
    lane.setTempo (120.0, {at (0, 120, true), at (8, 130)});
    ASSERT_EQ (lane.getDisplayMin(), 100.0);
    ASSERT_EQ (lane.getDisplayMax(), 140.0);

    auto cb = lane.makeCallbacks();
    cb.onMovePoint (1, 8.0, 0.9f);
    // The value is a share of the display range, so 1.0 is its top, 140, and that is what gets
    // reported. Once the gesture has ended, the range grows to 160 and the point no longer sits on
    // the edge.
    cb.onMovePoint (1, 8.0, 1.0f);
    lane.setTempo (120.0, {at (0, 120, true), at (8, 131)}); // an echo during the drag is ignored
    EXPECT_TRUE (reports.empty());
    cb.onGestureEnd();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0][1].bpm, 140.0);
    EXPECT_EQ (lane.getDisplayMax(), 160.0);
    EXPECT_EQ (lane.getDisplayMin(), 100.0);

    // The first point neither moves off beat 0 nor goes.
    cb.onMovePoint (0, 4.0, 0.5f);
    cb.onGestureEnd();
    EXPECT_EQ (lane.getPoints()[0].beat, 0.0);
    cb.onRemovePoint (0.0, 0);
    EXPECT_EQ (lane.getPoints().size(), 2u);

    // A typed tempo outside the display range stays as typed.
    const auto typed = cb.parseValue ("150");
    ASSERT_TRUE (typed.has_value());
    cb.onSetPointValue (1, *typed);
    EXPECT_NEAR (lane.getPoints()[1].bpm, 150.0, 1e-3);
    EXPECT_FALSE (cb.parseValue ("  ").has_value());
    // The coarse step lands on a whole number, 120.5 to 122; the fine step adds a tenth.
    EXPECT_EQ (cb.stepValueText ("120.5", 1, false), "122");
    EXPECT_EQ (cb.stepValueText ("120.5", 1, true), "120.6");
}

// Bending a ramp by its curve handle is one edit: the new curve is reported
// once, when the handle is let go, and store echoes meanwhile are ignored.
TEST (TempoLane, ACurveHandleDragReportsOnceAtItsEnd)
{
    TempoLane lane;
    lane.setBounds (0, 0, 800, 44);
    lane.setTempo (120.0, {at (0, 100, true), at (8, 140)});
    std::vector<std::vector<TempoPoint>> reports;
    lane.onTempoPointsChanged = [&] (const std::vector<TempoPoint>& p) { reports.push_back (p); };
    const auto area = lane.makeLaneArea();
    ASSERT_TRUE (Virodad::AutomationLaneEditor::hasCurveHandle (&lane.getDisplayLane(), 0, area));
    // Taken before the drag: each move and the release are offsets from this spot, so bending the
    // curve does not shift the reference.
    const auto handle = Virodad::AutomationLaneEditor::curveHandlePosition (&lane.getDisplayLane(), 0, area, 0);

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    lane.mouseDown (VirodadTest::mouseEventOn (lane, handle, left));
    for (const float dy : {4.0f, 8.0f, 12.0f})
        lane.mouseDrag (VirodadTest::dragEventOn (lane, handle, handle + juce::Point<float> (0.0f, dy), left));
    EXPECT_NE (lane.getPoints()[0].curve, 0.0f) << "the lane shows the bend while dragging";
    lane.setTempo (120.0, {at (0, 100, true), at (8, 140)}); // the store's echo of the old curve
    EXPECT_NE (lane.getPoints()[0].curve, 0.0f) << "an echo during the drag is ignored";
    EXPECT_TRUE (reports.empty()) << "nothing is reported before the release";
    lane.mouseUp (VirodadTest::dragEventOn (lane, handle, handle + juce::Point<float> (0.0f, 12.0f), {}));
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0][0].curve, lane.getPoints()[0].curve);
}

TEST (TempoLane, ANewPointTurnsTheSegmentIntoItIntoARamp)
{
    TempoLane lane;
    std::vector<TempoPoint> last;
    lane.onTempoPointsChanged = [&] (const std::vector<TempoPoint>& p) { last = p; };
    // No tempo was set on this lane, yet the result has two points. The new one at beat 4 is entry
    // 1, so the ramp flag of the segment leading to it is found on entry 0. The 133.6 is rounded
    // to 134.
    lane.addTempoPoint (4.0, 133.6);
    ASSERT_EQ (last.size(), 2u);
    EXPECT_TRUE (last[0].ramp);
    EXPECT_EQ (last[1].bpm, 134.0);
    EXPECT_EQ (TempoLane::formatBpm (120.0), "120");
    EXPECT_EQ (TempoLane::formatBpm (120.44), "120.4");
}

TEST (TempoLane, TheBottomStripResizesWithinItsLimits)
{
    TempoLane lane;
    lane.setBounds (0, 0, 400, 44);
    int height = 0;
    lane.onHeightChanged = [&] (int h) { height = h; };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // y = 42 lies in the bottom strip of the 44-pixel lane. Moving to 500 asks for 44 + 458 = 502
    // and is held at 300; moving to -100 asks for 44 - 142 = -98 and is held at 28.
    lane.mouseDown (VirodadTest::mouseEventOn (lane, {100.0f, 42.0f}, left));
    lane.mouseDrag (VirodadTest::dragEventOn (lane, {100.0f, 42.0f}, {100.0f, 500.0f}, left));
    EXPECT_EQ (height, 300);
    lane.mouseDrag (VirodadTest::dragEventOn (lane, {100.0f, 42.0f}, {100.0f, -100.0f}, left));
    EXPECT_EQ (height, 28);
    lane.mouseUp (VirodadTest::mouseEventOn (lane, {100.0f, 0.0f}));
}

TEST (TempoLane, Golden)
{
    TempoLane lane;
    lane.setBounds (0, 0, 800, 44);
    // Two ramps with a steady stretch at 140 between them, from beat 8 to 16. The playhead at 20
    // stands in the middle of the second ramp.
    lane.setTempo (120.0, {at (0, 120, true), at (8, 140), at (16, 100, true), at (24, 125)});
    lane.setPlayheadBeat (20.0);
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    {
        juce::Graphics g (image);
        lane.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden/tempoLane.png")));
}
} // namespace
