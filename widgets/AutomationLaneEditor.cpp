/*
 * Turns mouse input on an automation lane into edits requested through callbacks, and paints the
 * lane with its hover, drag and selection marks. Hit tests and painting share the same beat and
 * value mapping, so what is drawn is what can be grabbed. mouseDown chooses at most one gesture
 * and sets its flag; mouseDrag and mouseUp act on that flag, while mouseMove maintains the hover
 * state that paint reads. The lane is not written here: point and curve drags report as they go,
 * whereas a group move is only previewed until release. The selection holds point indices in
 * ascending order, which the binary searches rely on.
 */
#include "widgets/AutomationLaneEditor.h"

#include "widgets/AutomationLanePopups.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Virodad
{
namespace
{
// Half the side of a square around the point, in pixels, not the radius of a circle.
constexpr float pointHitRadius = 8.0f;
constexpr float segmentTolerance = 8.0f;
constexpr float ghostTolerance = 6.0f;
// Vertical pixels within which a dragged point counts as level with a neighbour.
constexpr float levelGuideThreshold = 3.0f;
// A relative curve drag of 60 pixels changes the curve by 1, so going from -1 to 1 takes 120.
constexpr float curvePerPixel = 1.0f / 60.0f;

// Drag indices are kept between mouse events while the lane can change, so they are checked again
// before each use as an index.
bool validIndex (const AutomationLane* lane, int index)
{
    return lane != nullptr && index >= 0 && index < (int)lane->points.size();
}

juce::Point<float> pointPosition (const AutomationPoint& point, const AutomationLaneEditor::LaneArea& area)
{
    return {AutomationLaneEditor::beatToX (point.beatPosition, area),
            AutomationLaneEditor::valueToY (point.value, area)};
}

bool isRightButton (const juce::MouseEvent& e)
{
    // isPopupMenu also covers Ctrl-click on macOS, not just the right button.
    return e.mods.isPopupMenu();
}
} // namespace

// ---- geometry -------------------------------------------------------------------

float AutomationLaneEditor::valueToY (float value, const LaneArea& area)
{
    // Value 1 lies at the top and 0 at top + height - 2. With top 10 and height 102, the value
    // 0.25 gives 10 + 0.75 * 100 = 85. The minimum of 1 keeps the inverse in yToValue from
    // dividing by zero on a very flat lane.
    return (float)area.top + (1.0f - juce::jlimit (0.0f, 1.0f, value)) * (float)std::max (area.height - 2, 1);
}

float AutomationLaneEditor::yToValue (float y, const LaneArea& area)
{
    // A pointer above or below the lane is held at 1 or 0, so dragging out of the lane pins the
    // value at its limit.
    return juce::jlimit (0.0f, 1.0f, 1.0f - (y - (float)area.top) / (float)std::max (area.height - 2, 1));
}

double AutomationLaneEditor::xToBeat (float x, const LaneArea& area, double snapBeats)
{
    // With originX 100 and 40 pixels per beat, x 187 is beat 2.175; a snap of 0.25 turns that into
    // 8.7 steps, rounded to 9, so 2.25. A snap of zero or less leaves the beat free. Positions
    // left of the origin end at beat 0.
    double beat = ((double)x - area.originX) / std::max (area.pixelsPerBeat, 1.0);
    if (snapBeats > 0.0)
        beat = std::round (beat / snapBeats) * snapBeats; // std::round rounds half away from zero
    return std::max (beat, 0.0);
}

float AutomationLaneEditor::beatToX (double beat, const LaneArea& area)
{
    return (float)(beat * area.pixelsPerBeat + area.originX);
}

float AutomationLaneEditor::curveHandleRadius (const LaneArea& area)
{
    // Grows with the lane: 8 pixels up to a height of about 44, 10.8 at 60, and 14 from about 78.
    return juce::jlimit (8.0f, 14.0f, 0.18f * (float)area.height);
}

int AutomationLaneEditor::findPointAt (const AutomationLane* lane, juce::Point<float> p, const LaneArea& area,
                                       float radius)
{
    if (lane == nullptr)
        return -1;
    // Where points overlap, the lowest index wins. The comparison is strict, so with a radius of 8
    // an offset of exactly 8 misses.
    for (int i = 0; i < (int)lane->points.size(); ++i)
    {
        const auto q = pointPosition (lane->points[(size_t)i], area);
        if (std::abs (q.x - p.x) < radius && std::abs (q.y - p.y) < radius)
            return i;
    }
    return -1;
}

// Measures the vertical distance from the pointer to the curve at the pointer's own x, so a bent
// segment is hit along its bend and not along the straight line between its points. That distance
// says little about the vertical riser at the end of a hold, which therefore has a box test of its
// own. The flat stretches before the first and after the last point belong to no segment.
int AutomationLaneEditor::findSegmentAt (const AutomationLane* lane, juce::Point<float> p, const LaneArea& area,
                                         float tolerance)
{
    if (lane == nullptr)
        return -1;
    const auto& points = lane->points;
    for (int i = 0; i + 1 < (int)points.size(); ++i)
    {
        const auto a = pointPosition (points[(size_t)i], area);
        const auto b = pointPosition (points[(size_t)i + 1], area);
        if (p.x >= a.x && p.x <= b.x)
        {
            const double beat = ((double)p.x - area.originX) / std::max (area.pixelsPerBeat, 1.0);
            if (std::abs (valueToY (lane->valueAtBeat (beat), area) - p.y) <= tolerance)
                return i;
        }
        // A held segment's riser is hit from its own side only: right of it the next segment starts.
        if (points[(size_t)i].shape == AutomationPoint::holdShape && p.x <= b.x && b.x - p.x <= tolerance &&
            p.y >= std::min (a.y, b.y) - tolerance && p.y <= std::max (a.y, b.y) + tolerance)
            return i;
    }
    return -1;
}

// Handles are tested in lane order and the first within reach wins. Callers take a negative
// segment in the result as a miss.
AutomationLaneEditor::HandleHit AutomationLaneEditor::findCurveHandleAt (const AutomationLane* lane,
                                                                         juce::Point<float> p, const LaneArea& area,
                                                                         float radius)
{
    if (lane == nullptr)
        return {};
    for (int i = 0; i + 1 < (int)lane->points.size(); ++i)
        for (int h = 0; h < curveHandleCount (lane, i, area); ++h)
        {
            const auto q = curveHandlePosition (lane, i, area, h);
            if (std::abs (q.x - p.x) < radius && std::abs (q.y - p.y) < radius)
                return {i, h};
        }
    return {};
}

bool AutomationLaneEditor::hasCurveHandle (const AutomationLane* lane, int segment, const LaneArea& area)
{
    // A hold has nothing to bend, and between two points less than 2 pixels apart in height a bend
    // could not be seen or aimed at.
    return lane != nullptr && segment >= 0 && segment + 1 < (int)lane->points.size() &&
           lane->points[(size_t)segment].shape != AutomationPoint::holdShape &&
           segmentPixelSpan (*lane, segment, area) >= 2.0f;
}

int AutomationLaneEditor::curveHandleCount (const AutomationLane* lane, int segment, const LaneArea& area)
{
    if (!hasCurveHandle (lane, segment, area))
        return 0;
    // An S curve gets one handle for each half.
    return lane->points[(size_t)segment].shape == AutomationPoint::sCurveShape ? 2 : 1;
}

juce::Point<float> AutomationLaneEditor::curveHandlePosition (const AutomationLane* lane, int segment,
                                                              const LaneArea& area, int handle)
{
    if (lane == nullptr || segment < 0 || segment + 1 >= (int)lane->points.size())
        return {};
    const auto& a = lane->points[(size_t)segment];
    const auto& b = lane->points[(size_t)segment + 1];
    // With points at beats 4 and 8, an S curve has its handles at beats 5 and 7 and another shape
    // has one at beat 6. The height is read from the lane's own value there, so a handle sits on
    // the curve. curveForDragValue solves for these same positions, so the two must change
    // together.
    const double f = a.shape == AutomationPoint::sCurveShape ? (handle == 1 ? 0.75 : 0.25) : 0.5;
    const float x1 = beatToX (a.beatPosition, area), x2 = beatToX (b.beatPosition, area);
    const double beat = a.beatPosition + (b.beatPosition - a.beatPosition) * f;
    return {x1 + (x2 - x1) * (float)f, valueToY (lane->valueAtBeat (beat), area)};
}

// Appends only what lies between the two points; the caller adds the end points itself.
void AutomationLaneEditor::appendSegmentSamples (std::vector<juce::Point<float>>& points, const AutomationLane& lane,
                                                 int segment, const LaneArea& area)
{
    // paintLaneArea also passes the index of the last point, which starts no segment, and relies
    // on this returning without adding anything.
    if (segment < 0 || segment + 1 >= (int)lane.points.size())
        return;
    const auto& a = lane.points[(size_t)segment];
    const auto& b = lane.points[(size_t)segment + 1];
    if (a.curve == 0.0f && a.shape == AutomationPoint::curveShape)
        return; // a straight line needs no inner points
    const float x1 = beatToX (a.beatPosition, area), x2 = beatToX (b.beatPosition, area);
    if (a.shape == AutomationPoint::holdShape)
    {
        points.push_back ({x2, valueToY (a.value, area)}); // the caller's next point draws the riser
        return;
    }
    // One sample every 3 pixels, stopping at the lane's right edge. A segment from x 100 to 130
    // gives n = 10 and samples at 103 to 127, leaving 130 to the caller's next point. When n is 1
    // or less nothing is added and the segment is drawn straight.
    const int n = (int)std::floor ((std::min ((float)area.right, x2) - x1) / 3.0f);
    for (int k = 1; k < n; ++k)
    {
        const float x = x1 + 3.0f * (float)k;
        const double beat = std::max (((double)x - area.originX) / std::max (area.pixelsPerBeat, 1.0), 0.0);
        points.push_back ({x, valueToY (lane.valueAtBeat (beat), area)});
    }
}

void AutomationLaneEditor::paintAddPointGuide (juce::Graphics& g, const LaneArea& area, double beat)
{
    if (area.height < 3)
        return;
    const float x = beatToX (beat, area);
    if (x < (float)area.originX || x > (float)area.right)
        return;
    g.setColour (area.colour.brighter (0.4f).withAlpha (0.55f));
    g.drawVerticalLine (juce::roundToInt (x), (float)area.top, (float)(area.top + area.height - 2));
}

float AutomationLaneEditor::segmentPixelSpan (const AutomationLane& lane, int index, const LaneArea& area)
{
    if (index < 0 || index + 1 >= (int)lane.points.size())
        return 0.0f;
    // The height difference on screen, without direction: it tells how much room there is to bend
    // the segment with the mouse.
    return std::abs (valueToY (lane.points[(size_t)index].value, area) -
                     valueToY (lane.points[(size_t)index + 1].value, area));
}

// Returns the snapped beat when its grid line is close to x, else -1, which cannot be mistaken for
// a beat because xToBeat stops at 0. With the origin at 0, 40 pixels per beat and a snap of 1, x
// 84 is 4 pixels from beat 2 and returns 2, while x 90 is 10 away and returns -1 at a tolerance of
// 6.
double AutomationLaneEditor::gridBeatNear (float x, const LaneArea& area, double snapBeats, float tolerance)
{
    if (snapBeats <= 0.0)
        return -1.0;
    const double beat = xToBeat (x, area, snapBeats);
    return std::abs (beatToX (beat, area) - x) <= tolerance ? beat : -1.0;
}

float AutomationLaneEditor::curveForDragValue (float target, float startValue, float endValue, int shape, int handle)
{
    // A flat segment has no range to divide by, and no bend would show on it.
    if (std::abs (endValue - startValue) < 1.0e-6f)
        return 0.0f;
    double f = (target - startValue) / (endValue - startValue);
    double curve;
    if (shape == AutomationPoint::sCurveShape)
    {
        // The second handle mirrors the first: 0.75 becomes 0.25, and both then give log2(2 - 1) /
        // 3 = 0.
        if (handle == 1)
            f = 1.0 - f;
        // Below one half the inner logarithm ratio stays above 1, so the value left after
        // subtracting 1 is positive and log2 is finite.
        f = juce::jlimit (0.0001, 0.4999, f);
        curve = std::log2 (std::log (f) / std::log (0.5) - 1.0) / 3.0;
    }
    else
    {
        // Keeps f off 0 and 1, where one of the two logarithms would be infinite.
        f = juce::jlimit (0.0001, 0.9999, f);
        curve = std::log2 (std::log (f) / std::log (0.5)) / 3.0;
    }
    return (float)juce::jlimit (-1.0, 1.0, curve);
}

// Returns the moved points in beat order together with the indices the selected ones now have.
// Marks travel with the points through the sort: with points at beats 0, 1 and 2, moving the first
// by 1.5 gives 1, 1.5 and 2, and the selection changes from 0 to 1. Both paint and mouseUp use
// this, so the preview matches what is committed.
AutomationLaneEditor::GroupMoveResult AutomationLaneEditor::computeGroupMove (const AutomationLane& lane,
                                                                              const std::vector<int>& selected,
                                                                              double deltaBeats, float deltaValue)
{
    struct Tagged
    {
        AutomationPoint point;
        bool marked;
    };
    std::vector<Tagged> tagged;
    for (const auto& p : lane.points)
        tagged.push_back ({p, false});
    // Indices that no longer fit the lane are ignored.
    for (int index : selected)
        if (index >= 0 && index < (int)tagged.size())
            tagged[(size_t)index].marked = true;
    for (auto& t : tagged)
        if (t.marked)
        {
            // Each point is limited on its own, so a group pushed against an edge loses its
            // spacing: beats 1 and 3 moved by -2 become 0 and 1.
            t.point.beatPosition = std::max (t.point.beatPosition + deltaBeats, 0.0);
            t.point.value = juce::jlimit (0.0f, 1.0f, t.point.value + deltaValue);
        }
    // The stable sort keeps points on the same beat in their former order, so a vertical step does
    // not flip.
    std::stable_sort (tagged.begin(), tagged.end(),
                      [] (const Tagged& a, const Tagged& b) { return a.point.beatPosition < b.point.beatPosition; });

    GroupMoveResult result;
    for (int i = 0; i < (int)tagged.size(); ++i)
    {
        result.points.push_back (tagged[(size_t)i].point);
        // Collected in ascending order, as the binary searches on the selection need.
        if (tagged[(size_t)i].marked)
            result.selection.push_back (i);
    }
    return result;
}

// ---- interaction ------------------------------------------------------------------

void AutomationLaneEditor::clearSelection()
{
    selection.clear();
    // Key 0 stands for no lane; paint shows no selection for it.
    selectionLaneKey = 0;
}

// The index must be valid, since it is not checked here. Leaving a hold gives the plain curve
// shape, so an S curve that was turned into a hold does not come back as an S curve.
void AutomationLaneEditor::toggleHold (int index, const AutomationLane& lane, const Callbacks& callbacks)
{
    if (!callbacks.onSetSegmentShape)
        return;
    const bool isHold = lane.points[(size_t)index].shape == AutomationPoint::holdShape;
    callbacks.onSetSegmentShape (index, isHold ? AutomationPoint::curveShape : AutomationPoint::holdShape);
}

// The first rule that matches takes the press: right button, then Alt or double click on a point,
// then selection, point drag, curve handle, and last adding a point. A point therefore wins over a
// handle lying beneath it. Every path returns true, so the press counts as handled.
bool AutomationLaneEditor::mouseDown (const juce::MouseEvent& e, const LaneArea& area, const AutomationLane* lane,
                                      double snapBeats, const Callbacks& callbacks, juce::Component* host)
{
    const auto p = e.position;
    const int n = lane != nullptr ? (int)lane->points.size() : 0;
    const int hit = findPointAt (lane, p, area, pointHitRadius);

    // Selected indices mean nothing in another lane, so a press there drops them before they can
    // be used.
    if (multiSelectEnabled && lane != nullptr && area.laneKey != selectionLaneKey && !selection.empty())
        clearSelection();

    if (isRightButton (e))
    {
        // Without a point to delete, the press opens a menu: the shape menu over a segment when
        // curve handles are in use, otherwise the lane menu, which also receives the point index
        // or -1.
        if (hit < 0 || !rightClickDeletesPoint)
        {
            if (curveHandlesEnabled && lane != nullptr && hit < 0)
            {
                // The handle is tried first because its reach, up to 14 pixels, can exceed the
                // segment's tolerance of 8.
                int segment = findCurveHandleAt (lane, p, area, curveHandleRadius (area)).segment;
                if (segment < 0)
                    segment = findSegmentAt (lane, p, area, segmentTolerance);
                if (segment >= 0 && segment + 1 < n)
                {
                    if (showSegmentShapeMenu)
                        showSegmentShapeMenu (segment, lane, callbacks, e.getScreenPosition());
                    else
                        AutomationLanePopups::showSegmentShapeMenu (segment, lane, callbacks, host,
                                                                    e.getScreenPosition(), sCurveOffered,
                                                                    multiSelectEnabled, selection);
                    return true;
                }
            }
            if (callbacks.onLaneMenu)
                callbacks.onLaneMenu (p, hit);
            return true;
        }
        // Right-clicking one of two or more selected points removes the whole selection in a
        // single replacement; otherwise just the point under the pointer goes.
        const bool hitSelected = std::binary_search (selection.begin(), selection.end(), hit);
        if (multiSelectEnabled && selection.size() >= 2 && hitSelected && callbacks.onReplacePoints)
        {
            std::vector<AutomationPoint> kept;
            for (int i = 0; i < n; ++i)
                if (!std::binary_search (selection.begin(), selection.end(), i))
                    kept.push_back (lane->points[(size_t)i]);
            // Cleared only after the kept points were gathered from it, and before the callback,
            // because its indices do not fit the shorter list.
            clearSelection();
            callbacks.onReplacePoints (kept);
            return true;
        }
        if (callbacks.onRemovePoint)
            callbacks.onRemovePoint (lane->points[(size_t)hit].beatPosition, hit);
        return true;
    }

    if (hit >= 0)
    {
        // With curve handles in use, Alt on a point is not special and the press goes on to an
        // ordinary drag; the hold is then toggled by Alt on a handle.
        if (e.mods.isAltDown() && !curveHandlesEnabled)
        {
            toggleHold (hit, *lane, callbacks);
            return true;
        }
        if (e.getNumberOfClicks() >= 2)
        {
            if (openValuePopup)
                openValuePopup (e, lane, hit, callbacks);
            else
                AutomationLanePopups::openValuePopup (e, lane, hit, callbacks, host);
            return true;
        }
    }

    if (multiSelectEnabled && lane != nullptr)
    {
        if (e.mods.isCtrlDown())
        {
            selectionLaneKey = area.laneKey;
            if (hit < 0)
            {
                // Ctrl on empty space starts a new selection band instead of adding to the old
                // selection.
                rubberBandActive = true;
                rubberBandStart = p;
                rubberBandRect = {p.x, p.y, 0.0f, 0.0f};
                selection.clear();
                return true;
            }
            // lower_bound gives both the match and the place to insert, so the order is kept: with
            // 1 and 4 selected, a hit on 3 gives 1, 3, 4, and a hit on 4 removes it.
            const auto it = std::lower_bound (selection.begin(), selection.end(), hit);
            if (it != selection.end() && *it == hit)
                selection.erase (it);
            else
                selection.insert (it, hit);
            return true;
        }
        // A single selected point does not count as a group; it is deselected below and dragged
        // like any other point, with neighbour limits.
        if (hit >= 0 && selection.size() >= 2 && std::binary_search (selection.begin(), selection.end(), hit))
        {
            groupMoveActive = true;
            groupDeltaBeats = 0.0;
            groupDeltaValue = 0.0f;
            // The anchor is taken without snapping, because mouseDrag snaps the distance moved and
            // not the pointer position.
            groupAnchorBeat = xToBeat (p.x, area, 0.0);
            groupAnchorValue = yToValue (p.y, area);
            if (callbacks.onGestureStart)
                callbacks.onGestureStart();
            return true;
        }
        if (!selection.empty())
            clearSelection();
    }

    if (hit >= 0)
    {
        pointDragActive = true;
        dragIndex = hit;
        // Set at the press, so a release without any drag reports the point's own beat.
        dragBeat = lane->points[(size_t)hit].beatPosition;
        levelGuideActive = false;
        levelGuideSegment = -1;
        if (callbacks.onGestureStart)
            callbacks.onGestureStart();
        return true;
    }

    if (curveHandlesEnabled && lane != nullptr)
    {
        const auto handle = findCurveHandleAt (lane, p, area, curveHandleRadius (area));
        if (handle.segment >= 0 && handle.segment + 1 < n)
        {
            const int i = handle.segment;
            if (e.mods.isAltDown())
            {
                toggleHold (i, *lane, callbacks);
                return true;
            }
            if (e.getNumberOfClicks() >= 2)
            {
                // A double click on a handle straightens the bend.
                if (callbacks.onSetSegmentCurve)
                    callbacks.onSetSegmentCurve (i, 0.0f);
                return true;
            }
            const auto& a = lane->points[(size_t)i];
            const auto& b = lane->points[(size_t)i + 1];
            // The values at the press are stored because each drag event changes the lane's curve;
            // working from the start state keeps rounding and feedback from adding up.
            curveDragActive = true;
            curveSegment = i;
            curveHandle = handle.handle;
            curvePressY = p.y;
            curveStart = a.curve;
            curveRising = a.value <= b.value;
            curveStartValue = a.value;
            curveEndValue = b.value;
            curveStartShape = a.shape;
            curveFine = e.mods.isShiftDown();
            // On a segment less than 10 pixels high, one pixel of absolute movement would make the
            // bend jump, so such segments, and Shift drags, count the distance from the press
            // instead. The choice is made once, at the press.
            curveRelative = curveFine || segmentPixelSpan (*lane, i, area) < 10.0f;
            if (callbacks.onGestureStart)
                callbacks.onGestureStart();
            return true;
        }
    }

    // Nothing was hit, or there is no lane yet. The beat is snapped, the value is not, and no drag
    // is started by this press.
    if (callbacks.onAddPoint)
        callbacks.onAddPoint (xToBeat (p.x, area, snapBeats), yToValue (p.y, area));
    return true;
}

// Follows the gesture that mouseDown started and does nothing if there is none. The branches are
// tested in the same order as in mouseUp.
void AutomationLaneEditor::mouseDrag (const juce::MouseEvent& e, const LaneArea& area, const AutomationLane* lane,
                                      double snapBeats, const Callbacks& callbacks)
{
    const auto p = e.position;
    if (rubberBandActive)
    {
        // Building the rectangle from two corners sorts them, so the band can be drawn in any
        // direction. The selection is rebuilt on each event, so a shrinking band lets points go
        // again and the indices stay ascending.
        rubberBandRect = juce::Rectangle<float> (rubberBandStart, p);
        selection.clear();
        if (lane != nullptr)
            for (int i = 0; i < (int)lane->points.size(); ++i)
            {
                const auto q = pointPosition (lane->points[(size_t)i], area);
                if (q.x >= rubberBandRect.getX() && q.x < rubberBandRect.getRight() && q.y >= rubberBandRect.getY() &&
                    q.y < rubberBandRect.getBottom())
                    selection.push_back (i);
            }
        return;
    }

    if (groupMoveActive)
    {
        groupDeltaBeats = xToBeat (p.x, area, 0.0) - groupAnchorBeat;
        // Snapping the distance keeps each point's offset from the grid: with a snap of 0.25, a
        // move of 0.4 becomes 0.5 and a point at 1.1 goes to 1.6. No callback is called here;
        // paint shows the pending move and mouseUp applies it.
        if (snapBeats > 0.0)
            groupDeltaBeats = std::round (groupDeltaBeats / snapBeats) * snapBeats;
        groupDeltaValue = yToValue (p.y, area) - groupAnchorValue;
        return;
    }

    if (curveDragActive && curveSegment >= 0)
    {
        float curve;
        if (curveRelative)
        {
            // A positive curve pulls a rising segment down and lifts a falling one, so the sign is
            // turned for the bend to follow the pointer. On a rising segment, 30 pixels down from
            // 0 gives 0.5, or 0.125 with Shift.
            const float s = curveFine ? 0.25f : 1.0f;
            const float d = curveRising ? 1.0f : -1.0f;
            curve = juce::jlimit (-1.0f, 1.0f, curveStart + (p.y - curvePressY) * s * curvePerPixel * d);
        }
        else
            curve =
                curveForDragValue (yToValue (p.y, area), curveStartValue, curveEndValue, curveStartShape, curveHandle);
        if (callbacks.onSetSegmentCurve)
            callbacks.onSetSegmentCurve (curveSegment, curve);
        return;
    }

    if (pointDragActive && dragIndex >= 0)
    {
        double beat = xToBeat (p.x, area, snapBeats);
        if (validIndex (lane, dragIndex))
        {
            // The point stays between its neighbours, since segments assume points in beat order.
            // This comes after snapping, so a neighbour may hold it off the grid: next to a point
            // at 1.9, a snapped beat of 2 becomes 1.9. The owner's constrainBeat has the last
            // word.
            const double lo = dragIndex > 0 ? lane->points[(size_t)dragIndex - 1].beatPosition : 0.0;
            beat = std::max (beat, lo);
            if (dragIndex + 1 < (int)lane->points.size())
                beat = std::min (beat, lane->points[(size_t)dragIndex + 1].beatPosition);
        }
        if (callbacks.constrainBeat)
            beat = callbacks.constrainBeat (dragIndex, beat);
        const float value = yToValue (p.y, area);
        dragBeat = beat;
        if (callbacks.onMovePoint)
            callbacks.onMovePoint (dragIndex, beat, value);

        // The move just reported may have changed the lane, so it is fetched again before the
        // point is looked up.
        if (callbacks.getLane)
            lane = callbacks.getLane();
        if (lane != nullptr && !lane->points.empty())
        {
            // Finds the dragged point again in case its index changed. The beat weighs 1000 times
            // the value, so the value mainly decides between points on the same beat: with values
            // 0.2 and 0.8 there and the pointer at 0.75, the scores are 0.55 and 0.05 and the
            // second is taken.
            int best = dragIndex;
            double bestScore = std::numeric_limits<double>::max();
            for (int k = 0; k < (int)lane->points.size(); ++k)
            {
                const auto& q = lane->points[(size_t)k];
                const double score = std::abs (q.value - value) + 1000.0 * std::abs (q.beatPosition - beat);
                if (score < bestScore)
                {
                    bestScore = score;
                    best = k;
                }
            }
            dragIndex = best;
        }

        levelGuideActive = false;
        levelGuideSegment = -1;
        if (validIndex (lane, dragIndex))
        {
            // Only has to start above the threshold of 3, so that the first neighbour within reach
            // is accepted. The nearer neighbour wins, and the earlier one on a tie. On a lane 102
            // high, a difference of 0.02 is 2 pixels and shows the guide.
            float bestDistance = 4.0f;
            for (int j : {dragIndex - 1, dragIndex + 1})
            {
                if (!validIndex (lane, j))
                    continue;
                const float d = std::abs (value - lane->points[(size_t)j].value) * (float)std::max (area.height - 2, 1);
                if (d <= levelGuideThreshold && d < bestDistance)
                {
                    bestDistance = d;
                    levelGuideActive = true;
                    levelGuideValue = lane->points[(size_t)j].value;
                    // A segment is named by its left point, hence the smaller of the two indices.
                    levelGuideSegment = std::min (j, dragIndex);
                }
            }
        }
    }
}

void AutomationLaneEditor::mouseUp (const Callbacks& callbacks, const AutomationLane* lane)
{
    if (rubberBandActive)
    {
        rubberBandActive = false;
        rubberBandRect = {};
        // An empty band leaves nothing selected, so the lane is released as well.
        if (selection.empty())
            selectionLaneKey = 0;
        return;
    }

    if (groupMoveActive)
    {
        groupMoveActive = false;
        // A press without movement replaces nothing, but the gesture is still closed below to
        // match the start reported in mouseDown.
        if ((groupDeltaBeats != 0.0 || groupDeltaValue != 0.0f) && lane != nullptr && callbacks.onReplacePoints)
        {
            auto moved = computeGroupMove (*lane, selection, groupDeltaBeats, groupDeltaValue);
            // The sort may have moved the selected points, so the selection takes its new indices
            // before the owner receives the new list.
            selection = moved.selection;
            callbacks.onReplacePoints (moved.points);
        }
        groupDeltaBeats = 0.0;
        groupDeltaValue = 0.0f;
        if (callbacks.onGestureEnd)
            callbacks.onGestureEnd();
        return;
    }

    if (curveDragActive)
    {
        curveDragActive = false;
        curveSegment = -1;
        if (callbacks.onGestureEnd)
            callbacks.onGestureEnd();
        return;
    }

    if (pointDragActive && dragIndex >= 0)
    {
        // During the drag the point follows the pointer freely; only on release does it take the
        // neighbour's exact level. This last move comes before the gesture ends, so it belongs to
        // the same edit.
        if (levelGuideActive && callbacks.onMovePoint)
            callbacks.onMovePoint (dragIndex, dragBeat, levelGuideValue);
        if (callbacks.onPointMoveFinished)
            callbacks.onPointMoveFinished (dragIndex, dragBeat);
        if (callbacks.onGestureEnd)
            callbacks.onGestureEnd();
    }
    pointDragActive = false;
    dragIndex = -1;
    levelGuideActive = false;
    levelGuideSegment = -1;
}

// Works out what lies under the pointer, stores it for paint and returns whether anything visible
// changed, so the caller can repaint only then. A point hides the segment, handle and guide; a
// handle hides the guide but leaves its segment hovered.
bool AutomationLaneEditor::mouseMove (juce::Point<float> p, const LaneArea& area, const AutomationLane* lane,
                                      double snapBeats, juce::Component* host)
{
    // Reset on each move, otherwise the resize cursor would stay after the pointer leaves a
    // handle.
    if (host != nullptr)
        host->setMouseCursor (juce::MouseCursor::NormalCursor);

    int point = -1, segment = -1;
    bool handle = false;
    double ghost = -1.0;
    if (lane != nullptr)
    {
        point = findPointAt (lane, p, area, pointHitRadius);
        if (point < 0)
        {
            segment = findSegmentAt (lane, p, area, segmentTolerance);
            if (curveHandlesEnabled && findCurveHandleAt (lane, p, area, curveHandleRadius (area)).segment >= 0)
            {
                handle = true;
                if (host != nullptr)
                    host->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
            }
            else
                ghost = gridBeatNear (p.x, area, snapBeats, ghostTolerance);
        }
    }
    const bool ghostShown = ghost >= 0.0;
    // Entering or leaving a lane counts as a change even with nothing hit, because paint shows the
    // curve handles only once the pointer was over a lane.
    const bool changed = point != hoveredPoint || segment != hoveredSegment || handle != overCurveHandle ||
                         (lane != nullptr) != hoverSawLane || ghostShown != ghostVisible ||
                         (ghostShown && std::abs (ghost - ghostBeat) > 1e-9);
    hoveredPoint = point;
    hoveredSegment = segment;
    overCurveHandle = handle;
    hoverSawLane = lane != nullptr;
    ghostBeat = ghost;
    ghostVisible = ghostShown;
    return changed;
}

// Clears the hover state alone and leaves drags and selection as they are. The result tells
// whether there was anything to clear.
bool AutomationLaneEditor::resetInteraction()
{
    const bool any = hoveredPoint >= 0 || hoveredSegment >= 0 || overCurveHandle || hoverSawLane || ghostVisible;
    hoveredPoint = hoveredSegment = -1;
    overCurveHandle = hoverSawLane = false;
    ghostBeat = -1.0;
    ghostVisible = false;
    return any;
}

// Drops a running gesture without applying it: a pending group move is lost, since only mouseUp
// commits it. No callbacks are called.
void AutomationLaneEditor::resetAll()
{
    resetInteraction();
    pointDragActive = false;
    dragIndex = -1;
    levelGuideActive = false;
    levelGuideSegment = -1;
    curveDragActive = false;
    curveSegment = -1;
    rubberBandActive = false;
    rubberBandRect = {};
    groupMoveActive = false;
    groupDeltaBeats = 0.0;
    groupDeltaValue = 0.0f;
    clearSelection();
}

// ---- paint --------------------------------------------------------------------------

namespace
{
// The area between two curve points and the baseline, split where the curve crosses it.
void fillToBaseline (juce::Graphics& g, const AutomationLaneEditor::LaneArea& area, juce::Point<float> a,
                     juce::Point<float> b, float base, int h)
{
    if (std::abs (a.y - base) < 0.25f && std::abs (b.y - base) < 0.25f)
        return;
    // A negative product means the ends lie on opposite sides. For y values 80 and 120 with the
    // baseline at 110, the crossing is at t = 0.75. Both halves then end on the baseline, so their
    // product is zero and the recursion goes no deeper.
    if ((a.y - base) * (b.y - base) < 0.0f && std::abs (b.y - a.y) > 0.0001f)
    {
        const float t = (base - a.y) / (b.y - a.y);
        if (t > 0.0001f && t < 0.9999f)
        {
            const juce::Point<float> cross (a.x + (b.x - a.x) * t, base);
            fillToBaseline (g, area, a, cross, base, h);
            fillToBaseline (g, area, cross, b, base, h);
            return;
        }
    }
    // The end farther from the baseline tells which side the piece is on. The gradient runs from
    // that lane edge and not from the curve, so neighbouring pieces shade alike without visible
    // seams.
    const float far = std::abs (a.y - base) >= std::abs (b.y - base) ? a.y : b.y;
    const float edge = far < base ? (float)area.top : (float)(area.top + h);
    g.setGradientFill (juce::ColourGradient (area.colour.withAlpha (0.34f), 0.0f, edge, area.colour.withAlpha (0.06f),
                                             0.0f, base, false));
    juce::Path quad;
    quad.startNewSubPath (a.x, base);
    quad.lineTo (a.x, a.y);
    quad.lineTo (b.x, b.y);
    quad.lineTo (b.x, base);
    quad.closeSubPath();
    g.fillPath (quad);
}

void disc (juce::Graphics& g, juce::Point<float> c, float size)
{
    g.fillEllipse (c.x - size * 0.5f, c.y - size * 0.5f, size, size);
}

void ring (juce::Graphics& g, juce::Point<float> c, float size, float thickness)
{
    g.drawEllipse (c.x - size * 0.5f, c.y - size * 0.5f, size, size, thickness);
}
} // namespace

// Paints from back to front: background, baseline and label, then the filled curve with handles
// and marked segments, then points, then the value readout. Index arguments of -1 mark nothing.
void AutomationLaneEditor::paintLaneArea (juce::Graphics& g, const LaneArea& area, const AutomationLane* lane,
                                          int hoveredPoint, int activePoint, bool showLabel, int highlightedSegment,
                                          int secondarySegment, bool showCurveHandles)
{
    if (area.right <= 0 || area.height <= 2)
        return;
    const int h = area.height - 2;
    const float left = (float)area.originX, right = (float)area.right;
    const float width = std::max (right - left, 0.0f);

    g.setColour (juce::Colour (0x30000000).interpolatedWith (area.colour.withAlpha (0.1f), 0.5f));
    g.fillRect (left, (float)area.top, width, (float)h);
    g.setColour (area.colour.withAlpha (0.5f));
    g.drawHorizontalLine (area.top, left, right);

    const float base = valueToY (area.baselineValue, area);
    // A baseline at the very top or bottom would merge with the lane's edge, so no line is drawn
    // there.
    if (base > (float)area.top + 1.0f && base < (float)(area.top + h - 1))
    {
        g.setColour (juce::Colour (0x55ffffff));
        g.drawHorizontalLine (juce::roundToInt (base), left, right);
    }
    if (showLabel && area.label.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (10.0f);
        g.drawText (area.label, area.originX + 4, area.top + 2, 110, 12, juce::Justification::topLeft, true);
    }
    if (lane == nullptr || lane->points.empty())
    {
        g.setColour (juce::Colour (0x60ffffff));
        g.setFont (10.0f);
        g.drawText ("Click to add points", area.originX + 10, area.top + h / 2 - 6, 150, 12,
                    juce::Justification::centredLeft, true);
        return;
    }

    const auto& points = lane->points;
    const int n = (int)points.size();
    std::vector<juce::Point<float>> curve;
    // The first and last values continue flat to the lane's edges, so a lane with a single point
    // shows a level line.
    curve.push_back ({left, valueToY (points.front().value, area)});
    for (int i = 0; i < n; ++i)
    {
        curve.push_back (pointPosition (points[(size_t)i], area));
        appendSegmentSamples (curve, *lane, i, area);
    }
    curve.push_back ({right, valueToY (points.back().value, area)});

    const float lastX = beatToX (points.back().beatPosition, area);
    // A negative contentEndX means no limit, so the curve reaches the right edge. Otherwise it
    // stops at the content's end, though not before the last point: content to 300 and a last
    // point at 340 give 340.
    const float contentEnd = area.contentEndX < 0.0f ? right : area.contentEndX;
    const float xEnd = juce::jlimit (left, right, std::max (lastX, contentEnd));
    {
        // The clip applies to this block only; points and readout are drawn after it is restored,
        // so a point at the cut is not sliced. The extra pixels above and below leave room for the
        // stroke.
        juce::Graphics::ScopedSaveState clipped (g);
        if (xEnd < right)
            g.reduceClipRegion ((int)std::floor (left), area.top - 2, (int)std::ceil (xEnd - left) + 1, h + 4);

        for (size_t i = 0; i + 1 < curve.size(); ++i)
            fillToBaseline (g, area, curve[i], curve[i + 1], base, h);
        juce::Path stroke;
        stroke.startNewSubPath (curve.front());
        for (size_t i = 1; i < curve.size(); ++i)
            stroke.lineTo (curve[i]);
        g.setColour (area.colour.withAlpha (0.8f));
        g.strokePath (stroke, juce::PathStrokeType (1.0f));

        if (showCurveHandles)
            for (int i = 0; i + 1 < n; ++i)
            {
                const int count = curveHandleCount (lane, i, area);
                const float x1 = beatToX (points[(size_t)i].beatPosition, area);
                const float x2 = beatToX (points[(size_t)i + 1].beatPosition, area);
                // Distance from a handle to the nearest point in x. Below 7 pixels they would
                // crowd: a segment 24 wide shows a single handle at 12 but not the two of an S
                // curve at 6. The highlighted segment is skipped because paintSegment gives it
                // larger handles.
                const float spacing = (x2 - x1) * (count == 2 ? 0.25f : 0.5f);
                if (i == highlightedSegment || count == 0 || spacing < 7.0f || x2 < left || x1 > xEnd)
                    continue;
                for (int k = 0; k < count; ++k)
                {
                    const auto c = curveHandlePosition (lane, i, area, k);
                    if (c.x < left || c.x > xEnd)
                        continue;
                    g.setColour (area.colour.brighter (0.4f).withAlpha (0.5f));
                    disc (g, c, 6.0f);
                    g.setColour (juce::Colour (0x66000000));
                    ring (g, c, 6.0f, 1.0f);
                }
            }

        const auto paintSegment = [&] (int segment, bool withHandles)
        {
            if (segment < 0 || segment + 1 >= n)
                return;
            std::vector<juce::Point<float>> path{pointPosition (points[(size_t)segment], area)};
            appendSegmentSamples (path, *lane, segment, area);
            path.push_back (pointPosition (points[(size_t)segment + 1], area));
            juce::Path p;
            p.startNewSubPath (path.front());
            for (size_t i = 1; i < path.size(); ++i)
                p.lineTo (path[i]);
            g.setColour (area.colour.brighter (0.7f));
            g.strokePath (p, juce::PathStrokeType (2.5f));
            if (!withHandles)
                return;
            for (int k = 0; k < curveHandleCount (lane, segment, area); ++k)
            {
                const auto c = curveHandlePosition (lane, segment, area, k);
                g.setColour (area.colour.brighter (0.6f).withAlpha (0.25f));
                disc (g, c, 14.0f);
                g.setColour (area.colour.brighter (0.5f));
                disc (g, c, 8.0f);
                g.setColour (juce::Colour (0xff1a1a1a));
                ring (g, c, 8.0f, 1.0f);
            }
        };
        paintSegment (highlightedSegment, true);
        // Drawing the same segment again without handles would put its line over the handles just
        // painted.
        if (secondarySegment != highlightedSegment)
            paintSegment (secondarySegment, false);
    }

    for (int i = 0; i < n; ++i)
    {
        const auto c = pointPosition (points[(size_t)i], area);
        // Being dragged takes precedence over being hovered. The white disc of 11 under the
        // coloured one of 7 leaves a rim of 2 pixels.
        if (i == activePoint)
        {
            g.setColour (juce::Colours::white);
            disc (g, c, 11.0f);
        }
        else if (i == hoveredPoint)
        {
            g.setColour (area.colour.withAlpha (0.3f));
            disc (g, c, 15.0f);
            g.setColour (area.colour.brighter (0.5f));
            disc (g, c, 9.0f);
        }
        g.setColour (area.colour);
        disc (g, c, 7.0f);
    }

    // Lanes with less than 30 pixels of drawing height have no room for the text box beside the
    // point.
    if (area.formatValue && juce::isPositiveAndBelow (hoveredPoint, n) && h >= 30)
    {
        const auto text = area.formatValue (points[(size_t)hoveredPoint].value);
        if (text.isEmpty())
            return;
        const juce::Font font (11.0f);
        const int w = (int)std::ceil (font.getStringWidthFloat (text));
        const auto q = pointPosition (points[(size_t)hoveredPoint], area);
        float y = q.y - 18.0f;
        // The readout sits above the point, or below it when that would leave the lane's top. The
        // limits that follow keep the 15 pixel box inside, and their inner max keeps the upper
        // bound from falling under the lower one.
        if (y < (float)area.top + 1.0f)
            y = q.y + 7.0f;
        y = juce::jlimit ((float)area.top + 1.0f, (float)std::max (area.top + h - 16, area.top + 1), y);
        float x = q.x + 9.0f;
        if (x + (float)w + 10.0f > right)
            x = q.x - (float)w - 19.0f;
        x = juce::jlimit (left, (float)std::max (area.right - w - 10, area.originX), x);
        g.setColour (juce::Colour (0x80000000));
        g.fillRect (x, y, (float)w + 10.0f, 15.0f);
        g.setColour (juce::Colour (0xffeeeeee));
        g.setFont (font);
        g.drawText (text, juce::Rectangle<float> (x + 5.0f, y, (float)w, 15.0f), juce::Justification::centredLeft,
                    true);
    }
}

namespace
{
// White rings on the selected points, and the rubber band while one is drawn.
void paintSelectionOverlay (juce::Graphics& g, const AutomationLaneEditor::LaneArea& area, const AutomationLane* lane,
                            const std::vector<int>& selected, juce::Rectangle<float> band)
{
    for (int index : selected)
        if (lane != nullptr && index >= 0 && index < (int)lane->points.size())
        {
            const auto q = pointPosition (lane->points[(size_t)index], area);
            g.setColour (juce::Colours::white.withAlpha (0.95f));
            g.drawEllipse (q.x - 6.0f, q.y - 6.0f, 12.0f, 12.0f, 1.6f);
        }
    // A band that has just started has no size and stays invisible until it has both width and
    // height.
    if (band.getWidth() > 0.0f && band.getHeight() > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRect (band);
        g.setColour (juce::Colours::white.withAlpha (0.75f));
        g.drawRect (band, 1.0f);
    }
}
} // namespace

// Combines the stored interaction state with the lane and hands plain indices to paintLaneArea.
// Without interactive, the hover, drag and guide marks are left out, while the selection and a
// pending group move still show.
void AutomationLaneEditor::paint (juce::Graphics& g, const LaneArea& area, const AutomationLane* lane, bool interactive,
                                  bool showLabel)
{
    const bool showSelection = multiSelectEnabled && lane != nullptr && area.laneKey != 0 &&
                               area.laneKey == selectionLaneKey && !selection.empty();
    AutomationLane preview;
    const AutomationLane* drawn = lane;
    std::vector<int> shownSelection = showSelection ? selection : std::vector<int>{};
    if (groupMoveActive && lane != nullptr && (groupDeltaBeats != 0.0 || groupDeltaValue != 0.0f))
    {
        // The pending move is applied to a copy, so the owner's lane stays untouched until
        // release. The rings must use the moved indices, since the copy may be in a different
        // order.
        auto moved = computeGroupMove (*lane, selection, groupDeltaBeats, groupDeltaValue);
        preview = *lane;
        preview.points = moved.points;
        drawn = &preview;
        if (showSelection)
            shownSelection = moved.selection;
    }

    // The hovered index refers to the unmoved lane and could mark the wrong point in the preview.
    const int hovered = interactive && !groupMoveActive ? hoveredPoint : -1;
    const int dragged = interactive && pointDragActive ? dragIndex : -1;
    // With handles: the segment being bent, else the one under the pointer
    // when no point is, and the level guide's segment beside it. Without
    // handles the guide's segment, else the hovered one, is the only mark.
    const int hoveredSeg = hoveredPoint < 0 && !pointDragActive ? hoveredSegment : -1;
    const int guideSeg = pointDragActive && levelGuideActive ? levelGuideSegment : -1;
    const int highlighted = !interactive || !curveHandlesEnabled ? -1 : curveDragActive ? curveSegment : hoveredSeg;
    const int secondary = !interactive ? -1 : curveHandlesEnabled ? guideSeg : guideSeg >= 0 ? guideSeg : hoveredSeg;
    // Handles only once the pointer was over a lane, and not while points move.
    const bool handles = interactive && curveHandlesEnabled && hoverSawLane && !pointDragActive && !groupMoveActive;
    paintLaneArea (g, area, drawn, hovered, dragged, showLabel, highlighted, secondary, handles);

    // The selection's lane key was set when the band began, so the band appears only in the lane
    // where it was started.
    const bool bandShown = rubberBandActive && area.laneKey == selectionLaneKey;
    paintSelectionOverlay (g, area, drawn, shownSelection, bandShown ? rubberBandRect : juce::Rectangle<float>());

    if (interactive && ghostVisible)
        paintAddPointGuide (g, area, ghostBeat);
}
} // namespace Virodad
