// Where scripted gestures press on the ruler lanes: free spots at a beat and
// the visible part of the item at a beat. Message thread.

#include "arrangement/lanes/HarmonyLane.h"
#include "arrangement/lanes/MarkerLane.h"
#include "arrangement/lanes/RulerLaneSupport.h"
#include "arrangement/lanes/TempoLane.h"
#include "arrangement/lanes/TimeSignatureLane.h"

#include <algorithm>
#include <cmath>

namespace
{
using Anchor = Virodad::LanesGesture::Anchor;

// The visible part of a chip along its middle row; false when nothing of it shows.
bool visibleChipArea (juce::Rectangle<int> chip, const std::function<bool (juce::Point<int>)>& isThisChip,
                      juce::Rectangle<float>& area, float& anchorX)
{
    // One row is enough to test, as chips are plain rectangles. A chip at y 2 with height 16 is
    // probed at y 10.
    const int y = chip.getY() + chip.getHeight() / 2;
    // The lane's own hit test decides which x positions belong to this chip, so parts covered by
    // another chip drop out. A chip from 100 to 140 with another on top from 120 keeps 100 to 120.
    const auto run = Virodad::RulerLane::widestHitRun (chip.getX(), chip.getWidth(),
                                                       [&] (int x) { return isThisChip ({x, y}); });
    if (run.getLength() < 1)
        return false;
    area = juce::Rectangle<int> (run.getStart(), chip.getY(), run.getLength(), chip.getHeight()).toFloat();
    // The anchor stays at the chip's own left edge, which marks its beat, even if the visible part
    // begins further right.
    anchorX = (float) chip.getX();
    return true;
}

// An 8 by 8 square centred on the middle of the pixel column at x. For x 100 and y 12 it spans
// 96.5 to 104.5 and 8 to 16.
juce::Rectangle<float> spotSquare (float x, float y)
{
    return {x + 0.5f - 4.0f, y - 4.0f, 8.0f, 8.0f};
}
} // namespace

bool MarkerLane::findGestureTarget (const Anchor& target, juce::Rectangle<float>& area, float& anchorX) const
{
    if (! target.valid || target.lane != Anchor::markers)
        return false;
    if (target.kind == Anchor::spot)
    {
        const float x = (float) (std::max (0.0, target.beat) * pixelsPerBeat), y = (float) getHeight() * 0.5f;
        // A spot must be free: a press on a chip would grab it, so the target is refused.
        if (itemIndexAt ({juce::roundToInt (x + 0.5f), juce::roundToInt (y)}) >= 0)
            return false;
        area = spotSquare (x, y);
        anchorX = x;
        return true;
    }
    // Markers are matched by beat, and the first match wins. The start and end flags are taken
    // from the first and last places, which is the order buildItems guarantees.
    const auto items = buildItems();
    int index = -1;
    if (target.kind == Anchor::item)
    {
        for (int i = 0; i < (int) items.size() && index < 0; ++i)
            if (items[(size_t) i].kind == 1 && std::abs (items[(size_t) i].beat - target.beat) <= 1e-6)
                index = i;
    }
    else if (target.kind == Anchor::markersStart)
        index = items.empty() ? -1 : 0;
    else if (target.kind == Anchor::markersEnd)
        index = (int) items.size() - 1;
    if (index < 0)
        return false;
    // The chip counts as visible only where itemIndexAt returns this same index; a fully covered
    // chip gives false.
    return visibleChipArea (itemBounds (items[(size_t) index]), [&] (juce::Point<int> p) { return itemIndexAt (p) == index; },
                            area, anchorX);
}

// Works like the marker lane's version, but the lane has no start or end flags, so only spots and
// items are answered.
bool TimeSignatureLane::findGestureTarget (const Anchor& target, juce::Rectangle<float>& area, float& anchorX) const
{
    if (! target.valid || target.lane != Anchor::signatures)
        return false;
    if (target.kind == Anchor::spot)
    {
        const float x = (float) (std::max (0.0, target.beat) * pixelsPerBeat);
        const int middle = getHeight() / 2;
        if (chipIndexAt ({juce::roundToInt (x + 0.5f), middle}) >= 0)
            return false;
        area = spotSquare (x, (float) middle);
        anchorX = x;
        return true;
    }
    if (target.kind != Anchor::item)
        return false;
    const auto& points = meterMap.getPoints();
    // Points store bars while the target gives a beat, so each bar is converted through the meter
    // map before comparing. The first match decides the result, even when its chip turns out to be
    // hidden.
    for (int i = 0; i < (int) points.size(); ++i)
        if (std::abs (meterMap.barToBeat (points[(size_t) i].bar) - target.beat) <= 1e-6)
            return visibleChipArea (chipBounds (i), [&] (juce::Point<int> p) { return chipIndexAt (p) == i; }, area,
                                    anchorX);
    return false;
}

bool TempoLane::findGestureTarget (const Anchor& target, juce::Rectangle<float>& area, float& anchorX) const
{
    using Editor = Virodad::AutomationLaneEditor;
    if (! target.valid || target.lane != Anchor::tempo)
        return false;
    const auto geometry = makeLaneArea();
    if (target.kind == Anchor::spot)
    {
        const double v = target.bpm;
        // A tempo outside the displayed range has no height in the lane, so it can't be pressed.
        if (v < displayMinBpm || v > displayMaxBpm)
            return false;
        // The editor works with values from 0 to 1: with a display from 60 to 180, 120 bpm becomes
        // 0.5. The lower limit of 1 on the span prevents a division by zero.
        const float y = Editor::valueToY ((float) ((v - displayMinBpm) / std::max (displayMaxBpm - displayMinBpm, 1.0)), geometry);
        const float x = (float) (std::max (0.0, target.beat) * pixelsPerBeat) + (float) geometry.originX + 0.5f;
        // Refuses the lowest 4 pixels and any place where the editor would find a point or a curve
        // handle, since a press there wouldn't land on free space.
        if (juce::roundToInt (y) >= getHeight() - 4 || Editor::findPointAt (&displayLane, {x, y}, geometry, 8.0f) >= 0
            || Editor::findCurveHandleAt (&displayLane, {x, y}, geometry, 14.0f).segment >= 0)
            return false;
        area = {x - 4.0f, y - 4.0f, 8.0f, 8.0f};
        // Takes the half pixel off again, so the anchor is the x of the beat itself.
        anchorX = x - 0.5f;
        return true;
    }
    const auto& shown = displayLane.points;
    int index = -1;
    // Finds the point by its beat. The curve case uses the same index for the segment that begins
    // at this point.
    for (int i = 0; i < (int) shown.size() && index < 0; ++i)
        if (std::abs (shown[(size_t) i].beatPosition - target.beat) <= 1e-6)
            index = i;
    if (index < 0)
        return false;
    const auto& point = shown[(size_t) index];
    if (target.kind == Anchor::item)
    {
        const juce::Point<float> p ((float) (pixelsPerBeat * point.beatPosition) + (float) geometry.originX,
                                    Editor::valueToY (point.value, geometry));
        // Where points lie close together the hit test may return another one; then the press
        // would move the wrong point, so the target is refused.
        if (Editor::findPointAt (&displayLane, p, geometry, 8.0f) != index)
            return false;
        area = {p.x - 5.0f, p.y - 5.0f, 10.0f, 10.0f};
        anchorX = p.x;
        return true;
    }
    if (target.kind != Anchor::itemPart || target.part != "curve" || ! Editor::hasCurveHandle (&displayLane, index, geometry))
        return false;
    // The segment's first handle, where the editor draws it; the editor's own hit test confirms it.
    const auto h = Editor::curveHandlePosition (&displayLane, index, geometry, 0);
    // A point lying over the handle also rules it out, as does a hit that belongs to another
    // segment.
    if (Editor::findPointAt (&displayLane, h, geometry, 8.0f) >= 0
        || Editor::findCurveHandleAt (&displayLane, h, geometry, 8.0f).segment != index)
        return false;
    area = {h.x - 5.0f, h.y - 5.0f, 10.0f, 10.0f};
    anchorX = h.x;
    return true;
}

bool HarmonyLane::findGestureTarget (const Anchor& target, juce::Rectangle<float>& area, float& anchorX) const
{
    // Compares by enum order, so harmony, chords and scale must stay next to each other in that
    // order. Whatever in the range is neither harmony nor chords is handled as the scale row.
    if (! target.valid || target.lane < Anchor::harmony || target.lane > Anchor::scale)
        return false;
    const float width = (float) getWidth(), height = (float) getHeight();
    const auto chordRow = juce::Rectangle<float> (0.0f, 0.0f, width, (float) chordRowHeight);
    // The scale row takes the height below the chords, and becomes empty rather than negative in a
    // lane that is too low.
    const auto scaleRow = juce::Rectangle<float> (0.0f, (float) chordRowHeight, width, std::max (0.0f, height - (float) chordRowHeight));
    if (target.lane == Anchor::harmony)
    {
        if (target.kind != Anchor::wholeLane)
            return false;
        area = getLocalBounds().toFloat();
        anchorX = 0.0f;
        return true;
    }
    const bool chordsRow = target.lane == Anchor::chords;
    const auto row = chordsRow ? chordRow : scaleRow;
    if (target.kind == Anchor::wholeLane)
    {
        area = row;
        anchorX = 0.0f;
        return true;
    }
    if (target.kind == Anchor::spot)
    {
        const float x = (float) (std::max (target.beat, 0.0) * pixelsPerBeat);
        const juce::Point<int> probe (juce::roundToInt (x + 0.5f), juce::roundToInt (row.getCentreY()));
        // Each row has its own hit test, so a chord above doesn't block a spot in the scale row.
        if ((chordsRow ? chordIndexAtPoint (probe) : scaleChangeIndexAtPoint (probe)) >= 0)
            return false;
        area = juce::Rectangle<float> (8.0f, 8.0f).withCentre ({x + 0.5f, row.getCentreY()});
        anchorX = x;
        return true;
    }
    if (chordsRow && (target.kind == Anchor::item || target.kind == Anchor::itemPart))
    {
        for (int i = 0; i < (int) chords.size(); ++i)
        {
            const auto& c = chords[(size_t) i];
            // The tolerance gives a shared border to the later chord: with chords on beats 0 to 4
            // and 4 to 8, target 4 picks the second.
            if (! (c.beat <= target.beat + 1e-4 && target.beat < c.beat + c.length - 1e-4))
                continue;
            const float left = (float) (c.beat * pixelsPerBeat), w = (float) (c.length * pixelsPerBeat), right = left + w;
            // An edge takes at most a third of the chord, so the body keeps at least a third. A
            // chord 80 pixels wide has edges of 5, and one 9 pixels wide has edges of 3.
            const float edge = std::min (w / 3.0f, 5.0f);
            const bool start = target.part == "start", end = target.part == "end";
            const float from = target.kind == Anchor::item ? left + edge : (start ? left : right - edge);
            const float to = target.kind == Anchor::item ? right - edge : (start ? left + edge : right);
            // Zone 1 is the body, 2 the start edge and 3 the end edge. The numbers must match what
            // chordGrabZone returns, because the area is accepted only if its centre lies in the
            // expected zone.
            const int zone = target.kind == Anchor::item ? 1 : (start ? 2 : 3);
            const juce::Rectangle<float> r (from, 2.0f, std::max (to - from, 1.0f), 16.0f);
            if (chordGrabZone (r.getCentre().toInt(), i) != zone)
                return false;
            area = r;
            // The end edge is anchored at the chord's right side, everything else at its left.
            anchorX = end ? right : left;
            return true;
        }
        return false;
    }
    if (! chordsRow && target.kind == Anchor::item)
    {
        // Scale changes have no length here, so the target must hit their beat within 1e-4 instead
        // of falling inside a range.
        for (int i = 0; i < (int) scales.size(); ++i)
            if (std::abs (scales[(size_t) i].beat - target.beat) <= 1e-4)
                return visibleChipArea (scaleChangeBounds (i),
                                        [&] (juce::Point<int> p) { return scaleChangeIndexAtPoint (p) == i; }, area, anchorX);
        return false;
    }
    return false;
}
