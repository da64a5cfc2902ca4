/*
 * Drives AutomationLaneEditor with synthetic mouse events and checks what it asks its host to do.
 * LaneHost turns callbacks into log lines, so a typical test presses, drags, releases and then
 * compares the log, which also fixes the order of the requests. Only single-point moves are
 * written back to the lane; the other requests leave it as it was, and later presses in a test
 * rely on that. The geometry tests call the static functions directly on the same 100 px per beat
 * area.
 */
#include "widgets/AutomationLaneEditor.h"

#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::AutomationLaneEditor;

// 100 px per beat from x 0; a lane 102 px tall from y 0, so y = 100 x (1 - value).
AutomationLaneEditor::LaneArea laneArea()
{
    AutomationLaneEditor::LaneArea area;
    area.pixelsPerBeat = 100.0;
    area.originX = 0;
    area.right = 1000;
    area.top = 0;
    // Two pixels more than the 100 that carry values: value 1 lies at y 0 and value 0 at y 100.
    area.height = 102;
    area.laneKey = 7;
    return area;
}

// Curve and shape on a point describe the segment that starts there; the defaults make it
// straight.
AutomationPoint point (double beat, float value, float curve = 0.0f, std::uint8_t shape = 0)
{
    AutomationPoint p;
    p.beatPosition = beat;
    p.value = value;
    p.curve = curve;
    p.shape = shape;
    return p;
}

// The host: applies the editor's requests to its lane, as the store would.
class LaneHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows(); // the mouse source opens the display
        // In pixels the points are at (100, 80), (200, 20) and (400, 50); the presses below aim at
        // these.
        lane.points = {point (1.0, 0.2f), point (2.0, 0.8f), point (4.0, 0.5f)};
        callbacks.onAddPoint = [this] (double beat, float value) { log.push_back ("add " + fmt (beat, value)); };
        // Applied at once, so that the next drag and the release are given the lane with the point
        // already moved.
        callbacks.onMovePoint = [this] (int index, double beat, float value)
        {
            log.push_back ("move " + juce::String (index) + " " + fmt (beat, value));
            lane.points[(size_t)index].beatPosition = beat;
            lane.points[(size_t)index].value = value;
        };
        callbacks.onRemovePoint = [this] (double beat, int index)
        { log.push_back ("delete " + juce::String (index) + " " + juce::String (beat, 2)); };
        callbacks.onPointMoveFinished = [this] (int index, double beat)
        { log.push_back ("finished " + juce::String (index) + " " + juce::String (beat, 2)); };
        // The curve goes to lastCurve and not into the log, as it is compared with a tolerance.
        callbacks.onSetSegmentCurve = [this] (int index, float curve)
        {
            lastCurve = curve;
            log.push_back ("curve " + juce::String (index));
        };
        callbacks.onSetSegmentShape = [this] (int index, int shape)
        { log.push_back ("shape " + juce::String (index) + " " + juce::String (shape)); };
        callbacks.onReplacePoints = [this] (const std::vector<AutomationPoint>& points)
        {
            replaced = points;
            log.push_back ("replace " + juce::String ((int)points.size()));
        };
        callbacks.getLane = [this] { return &lane; };
        callbacks.onGestureStart = [this] { log.push_back ("started"); };
        callbacks.onGestureEnd = [this] { log.push_back ("ended"); };
    }

    static juce::String fmt (double beat, float value)
    {
        return juce::String (beat, 2) + " " + juce::String (value, 2);
    }

    juce::MouseEvent event (float x, float y, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        return VirodadTest::mouseEventOn (host, {x, y}, mods, clicks);
    }

    void press (float x, float y, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        EXPECT_TRUE (editor.mouseDown (event (x, y, mods, clicks), area, &lane, snap, callbacks, &host));
    }
    void drag (float x, float y, juce::ModifierKeys mods = {})
    {
        editor.mouseDrag (event (x, y, mods), area, &lane, snap, callbacks);
    }
    // Takes no position: the release ends the gesture from where the last drag left it.
    void release() { editor.mouseUp (callbacks, &lane); }

    juce::Component host;
    AutomationLaneEditor editor;
    AutomationLaneEditor::LaneArea area = laneArea();
    AutomationLane lane;
    AutomationLaneEditor::Callbacks callbacks;
    std::vector<juce::String> log;
    std::vector<AutomationPoint> replaced;
    float lastCurve = 99.0f;
    double snap = 0.25;
    const juce::ModifierKeys right{juce::ModifierKeys::rightButtonModifier};
    const juce::ModifierKeys ctrl{juce::ModifierKeys::ctrlModifier};
};

TEST_F (LaneHost, ClickOnEmptySpaceAddsASnappedPoint)
{
    press (318.0f, 40.0f); // beat 3.18 snaps to 3.25, value 0.6
    EXPECT_EQ (log, (std::vector<juce::String>{"add 3.25 0.60"}));

    log.clear();
    // On this half-beat grid 1.30 snaps to 1.5, and y 0 is value 1.
    EXPECT_TRUE (editor.mouseDown (event (130.0f, 0.0f), area, nullptr, 0.5, callbacks, &host));
    EXPECT_EQ (log, (std::vector<juce::String>{"add 1.50 1.00"})); // no lane still adds
}

TEST_F (LaneHost, DraggingAPointStopsAtItsNeighbours)
{
    press (200.0f, 20.0f); // point 1 at (200, 20)
    // Beat 5 is held at 4 and, in the next drag, 0.5 at 1, so the order of the points and the
    // grabbed index stay the same. Y 30 gives 0.70 both times.
    drag (500.0f, 30.0f);  // past point 2 at beat 4
    drag (50.0f, 30.0f);   // past point 0 at beat 1
    release();
    EXPECT_EQ (log, (std::vector<juce::String>{"started", "move 1 4.00 0.70", "move 1 1.00 0.70", "finished 1 1.00",
                                               "ended"}));

    log.clear();
    // The first drag was written back, so point 1 is now at (100, 30), on the same beat as point
    // 0; y 80 picks point 0.
    press (100.0f, 80.0f); // the first point cannot go below beat 0
    drag (-80.0f, 80.0f);
    release();
    EXPECT_EQ (log[1], "move 0 0.00 0.20");
}

TEST_F (LaneHost, ReleaseNearANeighboursLevelSnapsToIt)
{
    press (400.0f, 50.0f); // point 2, value 0.5
    // The drag itself reports 0.79. The snap is a further move sent on release, ahead of finished
    // and ended.
    drag (400.0f, 21.0f);  // 0.79: 1 px from point 1's 0.8
    release();
    EXPECT_EQ (log, (std::vector<juce::String>{"started", "move 2 4.00 0.79", "move 2 4.00 0.80", "finished 2 4.00",
                                               "ended"}));
}

TEST_F (LaneHost, RightClickDeletesAPointOrAsksForAMenu)
{
    press (100.0f, 80.0f, right);
    EXPECT_EQ (log, (std::vector<juce::String>{"delete 0 1.00"}));

    // Neither a point index nor -1, so it shows whether the callback ran; -1 means that no point
    // was hit.
    int menuIndex = 99;
    callbacks.onLaneMenu = [&] (juce::Point<float>, int index) { menuIndex = index; };
    press (700.0f, 10.0f, right); // empty space, beyond every segment
    EXPECT_EQ (menuIndex, -1);

    int shapeMenu = -1;
    editor.showSegmentShapeMenu = [&] (int segment, const AutomationLane*, const auto&, juce::Point<int>)
    { shapeMenu = segment; };
    // The deletion above was just logged, so segment 0 still runs from (100, 80) to (200, 20).
    press (150.0f, 50.0f, right); // on segment 0 half-way: value 0.5
    EXPECT_EQ (shapeMenu, 0);
}

TEST_F (LaneHost, AHeldSegmentsRiserIsHitOnlyFromItsLeft)
{
    // Segment 0 holds 0.2 and rises at x 200; segment 1 runs flat at 0.8 (y 20) from there.
    lane.points = {point (1.0, 0.2f, 0.0f, 1), point (2.0, 0.8f), point (4.0, 0.8f)};
    int shapeMenu = -1;
    editor.showSegmentShapeMenu = [&] (int segment, const AutomationLane*, const auto&, juce::Point<int>)
    { shapeMenu = segment; };
    press (208.0f, 20.0f, right); // 8 px right of the riser, on segment 1's line
    EXPECT_EQ (shapeMenu, 1);
    shapeMenu = -1;
    // At y 50 the held line is 30 px away, so it is the riser that is hit here. In the press
    // above, the riser was 8 px away and the line of segment 1 right under the mouse.
    press (193.0f, 50.0f, right); // 7 px left of the riser, half-way up
    EXPECT_EQ (shapeMenu, 0);
}

TEST_F (LaneHost, DraggingABendHandleSolvesTheCurve)
{
    // Segment 0 rises from 0.2 to 0.8; its bend handle sits at beat 1.5, value 0.5 (y 50).
    press (150.0f, 50.0f);
    // Grabbing the handle opens the gesture but sends no curve until the mouse moves.
    EXPECT_EQ (log, (std::vector<juce::String>{"started"}));
    drag (150.0f, 65.0f); // value 0.35: f = 0.25, so 0.5^p = 0.25, p = 2, curve = 1/3
    EXPECT_NEAR (lastCurve, 1.0f / 3.0f, 1e-4f);
    release();
    EXPECT_EQ (log.back(), "ended");

    log.clear();
    // The curve was not written back, so the segment is still straight and its handle where it
    // was. The double click sends its curve with no gesture around it.
    press (150.0f, 50.0f, {}, 2); // a double click straightens it
    EXPECT_EQ (log, (std::vector<juce::String>{"curve 0"}));
    EXPECT_FLOAT_EQ (lastCurve, 0.0f);
}

TEST_F (LaneHost, ShiftDragBendsRelativelyAtAQuarterRate)
{
    press (150.0f, 50.0f, juce::ModifierKeys::shiftModifier);
    // The press was at y 50, so the distance is 24 px and the curve 24 * 0.25 / 60 = 0.1, where 60
    // px is the segment's rise from y 80 to y 20.
    drag (150.0f, 74.0f, juce::ModifierKeys::shiftModifier); // 24 px x 0.25 / 60 on a rising segment
    EXPECT_NEAR (lastCurve, 0.1f, 1e-5f);
}

TEST_F (LaneHost, RubberBandSelectsThenAGroupMoveReplacesThePoints)
{
    editor.multiSelectEnabled = true;
    // The band spans x 50 to 250 and so takes the points at 100 and 200 but not the one at 400.
    // The selection is up to date during the drag, and selecting sends no callback.
    press (50.0f, 0.0f, ctrl); // empty space: a rubber band
    drag (250.0f, 101.0f, ctrl);
    EXPECT_EQ (editor.getSelection(), (std::vector<int>{0, 1}));
    release();
    EXPECT_EQ (editor.getSelection(), (std::vector<int>{0, 1}));
    EXPECT_TRUE (log.empty());

    // Grab point 1 and move the pair 2.5 beats right (snapped) and 0.1 down.
    press (200.0f, 20.0f);
    // 252 px is 2.52 beats, snapped to 2.5: beat 1 goes to 3.5 and beat 2 to 4.5. A group may pass
    // an unselected point, here the one at 4, where a single point would stop.
    drag (452.0f, 30.0f);
    release();
    ASSERT_EQ (log, (std::vector<juce::String>{"started", "replace 3", "ended"}));
    ASSERT_EQ (replaced.size(), 3u);
    EXPECT_DOUBLE_EQ (replaced[0].beatPosition, 3.5);
    EXPECT_NEAR (replaced[0].value, 0.1f, 1e-6f);
    EXPECT_DOUBLE_EQ (replaced[1].beatPosition, 4.0); // sorted by beat
    EXPECT_NEAR (replaced[1].value, 0.5f, 1e-6f);
    EXPECT_DOUBLE_EQ (replaced[2].beatPosition, 4.5);
    // The indices follow the sorted list: the two moved points are now first and last.
    EXPECT_EQ (editor.getSelection(), (std::vector<int>{0, 2}));
}

TEST_F (LaneHost, GroupMoveWithoutMovementSendsNothing)
{
    editor.multiSelectEnabled = true;
    press (100.0f, 80.0f, ctrl);
    press (200.0f, 20.0f, ctrl);
    EXPECT_EQ (editor.getSelection(), (std::vector<int>{0, 1}));
    // A plain press on a selected point keeps the group and starts a gesture; with no drag before
    // the release there is nothing to replace.
    press (200.0f, 20.0f);
    release();
    EXPECT_EQ (log, (std::vector<juce::String>{"started", "ended"}));

    press (100.0f, 80.0f, ctrl); // Ctrl-click on a selected point removes it
    EXPECT_EQ (editor.getSelection(), (std::vector<int>{1}));
}

TEST_F (LaneHost, RightClickDeletesTheWholeSelection)
{
    editor.multiSelectEnabled = true;
    press (100.0f, 80.0f, ctrl);
    press (400.0f, 50.0f, ctrl);
    // Points 0 and 2 go in a single replacement that holds what remains, instead of one deletion
    // call for each.
    press (400.0f, 50.0f, right);
    EXPECT_EQ (log, (std::vector<juce::String>{"replace 1"}));
    ASSERT_EQ (replaced.size(), 1u);
    EXPECT_DOUBLE_EQ (replaced[0].beatPosition, 2.0);
    EXPECT_TRUE (editor.getSelection().empty());

    log.clear();
    press (100.0f, 80.0f, ctrl); // a selection of one: only that point, through onRemovePoint
    press (100.0f, 80.0f, right);
    EXPECT_EQ (log, (std::vector<juce::String>{"delete 0 1.00"}));
}

TEST_F (LaneHost, AltClickTogglesHoldWhenHandlesAreOff)
{
    editor.curveHandlesEnabled = false;
    press (100.0f, 80.0f, juce::ModifierKeys::altModifier);
    // The host just logs the shape request, so the test sets the shape here for the second click
    // to toggle back.
    lane.points[0].shape = AutomationPoint::holdShape;
    press (100.0f, 80.0f, juce::ModifierKeys::altModifier);
    EXPECT_EQ (log, (std::vector<juce::String>{"shape 0 1", "shape 0 0"}));
}

TEST_F (LaneHost, HoverOverAHandleHidesTheGhost)
{
    // The result tells whether the hover state changed: repeating the same position further down
    // gives false.
    EXPECT_TRUE (editor.mouseMove ({150.0f, 50.0f}, area, &lane, snap, &host));
    EXPECT_TRUE (editor.isOverCurveHandle());
    EXPECT_FALSE (editor.isGhostVisible());
    EXPECT_EQ (host.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));

    EXPECT_TRUE (editor.mouseMove ({326.0f, 10.0f}, area, &lane, snap, &host)); // 1 px from beat 3.25
    EXPECT_TRUE (editor.isGhostVisible());
    EXPECT_DOUBLE_EQ (editor.getGhostBeat(), 3.25);
    EXPECT_FALSE (editor.mouseMove ({326.0f, 10.0f}, area, &lane, snap, &host));
    EXPECT_TRUE (editor.resetInteraction());
}

TEST (AutomationLaneGeometry, CurvesThroughTheHandle)
{
    // S-curve handle 0 at a quarter: e = 0.5 x 0.5^p; f = 0.125 gives p = 2, curve 1/3.
    EXPECT_NEAR (AutomationLaneEditor::curveForDragValue (0.125f, 0.0f, 1.0f, 2, 0), 1.0f / 3.0f, 1e-4f);
    // The upper handle mirrors the lower: 1 - 0.875 = 0.125 gives the same p and curve.
    EXPECT_NEAR (AutomationLaneEditor::curveForDragValue (0.875f, 0.0f, 1.0f, 2, 1), 1.0f / 3.0f, 1e-4f);
    // Both ends are equal, so there is no rise to divide by; the answer is a straight 0.
    EXPECT_FLOAT_EQ (AutomationLaneEditor::curveForDragValue (0.3f, 0.5f, 0.5f, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ (AutomationLaneEditor::curveForDragValue (0.0f, 0.0f, 1.0f, 0, 0), 1.0f); // clamped
}
TEST (AutomationLaneGeometry, HandlesFollowTheSegmentShapeAndSpan)
{
    const auto area = laneArea();
    AutomationLane lane;
    lane.points = {point (0.0, 0.2f, 0.0f, AutomationPoint::sCurveShape), point (4.0, 0.6f, 0.5f),
                   point (6.0, 0.6f, 0.0f, AutomationPoint::holdShape), point (7.0, 0.1f), point (8.0, 0.105f)};
    struct Case
    {
        int segment, count;
    };
    // S-curve two, bend one, flat none (0 px), hold none, a 0.5 px rise none, the last point and beyond none.
    for (const auto& c : std::vector<Case>{{0, 2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {-1, 0}})
    {
        EXPECT_EQ (AutomationLaneEditor::curveHandleCount (&lane, c.segment, area), c.count) << c.segment;
        EXPECT_EQ (AutomationLaneEditor::hasCurveHandle (&lane, c.segment, area), c.count > 0) << c.segment;
    }
    lane.points[1].value = 0.9f; // the bend now rises 30 px
    EXPECT_EQ (AutomationLaneEditor::curveHandleCount (&lane, 1, area), 1);
    EXPECT_EQ (AutomationLaneEditor::curveHandleCount (nullptr, 0, area), 0);

    // A quarter and three quarters of the S-curve's width, on the drawn curve.
    const auto h0 = AutomationLaneEditor::curveHandlePosition (&lane, 0, area, 0);
    const auto h1 = AutomationLaneEditor::curveHandlePosition (&lane, 0, area, 1);
    // The segment is 400 px wide, so its quarters are at 100 and 300; the single bend handle
    // checked last sits half-way between beats 4 and 6.
    EXPECT_FLOAT_EQ (h0.x, 100.0f);
    EXPECT_FLOAT_EQ (h1.x, 300.0f);
    EXPECT_FLOAT_EQ (h0.y, AutomationLaneEditor::valueToY (lane.valueAtBeat (1.0), area));
    EXPECT_EQ (AutomationLaneEditor::findCurveHandleAt (&lane, h1, area, 8.0f).segment, 0);
    EXPECT_EQ (AutomationLaneEditor::findCurveHandleAt (&lane, h1, area, 8.0f).handle, 1);
    EXPECT_FLOAT_EQ (AutomationLaneEditor::curveHandlePosition (&lane, 1, area, 0).x, 500.0f);
}

TEST (AutomationLaneGeometry, SegmentSamplesAreStraightHeldOrEveryThreePixels)
{
    auto area = laneArea();
    AutomationLane lane;
    lane.points = {point (0.0, 0.2f), point (1.0, 0.8f, 0.5f), point (2.0, 0.4f, 0.0f, AutomationPoint::holdShape),
                   point (3.0, 0.9f)};
    std::vector<juce::Point<float>> samples;
    AutomationLaneEditor::appendSegmentSamples (samples, lane, 0, area);
    EXPECT_TRUE (samples.empty()); // straight: the two ends are enough

    AutomationLaneEditor::appendSegmentSamples (samples, lane, 2, area);
    ASSERT_EQ (samples.size(), 1u); // the hold's corner
    EXPECT_EQ (samples[0], juce::Point<float> (300.0f, AutomationLaneEditor::valueToY (0.4f, area)));

    samples.clear();
    AutomationLaneEditor::appendSegmentSamples (samples, lane, 1, area);
    ASSERT_EQ (samples.size(), 32u); // floor (100 / 3) = 33 steps, the inner 32
    // Steps are exactly 3 px, from 103 to 100 + 32 * 3 = 196; the segment's own ends are not among
    // the samples.
    EXPECT_FLOAT_EQ (samples[0].x, 103.0f);
    EXPECT_FLOAT_EQ (samples[0].y, AutomationLaneEditor::valueToY (lane.valueAtBeat (1.03), area));
    EXPECT_FLOAT_EQ (samples.back().x, 196.0f);

    area.right = 150; // samples stop at the lane's right edge
    samples.clear();
    AutomationLaneEditor::appendSegmentSamples (samples, lane, 1, area);
    // 50 px remain visible: floor (50 / 3) = 16 steps, the inner 15, so the last sample is at 145.
    // The last point starts no segment, so the call after this appends nothing.
    EXPECT_EQ (samples.size(), 15u);
    AutomationLaneEditor::appendSegmentSamples (samples, lane, 3, area);
    EXPECT_EQ (samples.size(), 15u);
}

TEST (AutomationLaneGeometry, TheAddPointGuideIsOneLineInsideTheLane)
{
    auto area = laneArea();
    // Narrower than the 60 px image, so a guide drawn right of the lane at x 55 would leave a
    // pixel to find.
    area.right = 50;
    area.colour = juce::Colours::red;
    juce::Image image (juce::Image::ARGB, 60, 110, true);
    {
        juce::Graphics g (image);
        AutomationLaneEditor::paintAddPointGuide (g, area, 0.25); // x 25
        AutomationLaneEditor::paintAddPointGuide (g, area, 0.55); // x 55: right of the lane
    }
    EXPECT_GT (image.getPixelAt (25, 50).getAlpha(), 100);
    EXPECT_EQ (image.getPixelAt (25, 101).getAlpha(), 0); // stops at top + height - 2
    // The neighbouring column stays clear, so the line is not blurred over two pixels.
    EXPECT_EQ (image.getPixelAt (24, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (55, 50).getAlpha(), 0);
}
} // namespace
