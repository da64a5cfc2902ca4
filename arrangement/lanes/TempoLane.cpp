/*
 * Shows a tempo map as an editable curve and turns the editor's edits back into tempo points.
 * tempoMap holds the real values; displayLane is a copy scaled to the display range and rebuilt
 * when points or range change. Mouse events outside the resize strip go to the editor with a fresh
 * set of callbacks, whose edits pass through applyTempoPoints: it stores and redraws at once but
 * leaves the commit to the end of a running gesture. commitTempoPoints then widens the range if
 * needed and hands the list to the owner.
 */
#include "arrangement/lanes/TempoLane.h"
#include "widgets/AutomationLanePopups.h"

#include "arrangement/lanes/RulerLaneSupport.h"
#include "theme/ThemePalette.h"
#include "widgets/tutorial/TutorialPopupHost.h"

#include <cmath>

using Virodad::TempoPoint;

namespace
{
// Runs a list through a throwaway map, so callers compare what setPoints would store, not the raw
// input, with the points already held.
std::vector<TempoPoint> sanitised (std::vector<TempoPoint> list)
{
    Virodad::TempoMap map;
    map.setPoints (std::move (list));
    return map.getPoints();
}
} // namespace

TempoLane::TempoLane()
{
    editor.multiSelectEnabled = false;
    editor.curveHandlesEnabled = true;
    editor.rightClickDeletesPoint = true;
    editor.sCurveOffered = true;
    rebuildDisplayLane();
}

// Clamps to the display range: in 100..140, 130 gives 0.75 and 150 gives 1. The clamp loses the
// real tempo, so edits must start from tempoMap.
float TempoLane::valueOf (double bpm) const
{
    return (float)juce::jlimit (0.0, 1.0, (bpm - displayMinBpm) / juce::jmax (displayMaxBpm - displayMinBpm, 1.0));
}

// Display point i is built from tempo point i, in the same order. The callbacks and the tooltip
// use editor indices straight on tempoMap, so skipping or adding a point here would make them hit
// the wrong one.
void TempoLane::rebuildDisplayLane()
{
    displayLane.parameterId = "tempo";
    displayLane.enabled = true;
    displayLane.points.clear();
    for (const auto& p : tempoMap.getPoints())
    {
        AutomationPoint a;
        a.beatPosition = p.beat;
        a.value = valueOf (p.bpm);
        a.curve = p.curve;
        a.shape = !p.ramp    ? AutomationPoint::holdShape
                  : p.scurve ? AutomationPoint::sCurveShape
                             : AutomationPoint::curveShape;
        displayLane.points.push_back (a);
    }
}

// Fits the range around the points, at least 40 BPM wide and within 1..999. With expandOnly it can
// grow but not shrink. The caller must rebuild displayLane afterwards, since its values depend on
// the range.
void TempoLane::fitDisplayRange (bool expandOnly)
{
    if (expandOnly)
    {
        // A 6% margin at both ends counts as outside: with 100..140 it is 2.4, so points from
        // 102.4 to 137.6 keep the range, while one at 138 leads to a refit.
        const double m = juce::jmax (displayMaxBpm - displayMinBpm, 1.0) * 0.06;
        bool inside = true;
        for (const auto& p : tempoMap.getPoints())
            inside = inside && p.bpm >= displayMinBpm + m && p.bpm <= displayMaxBpm - m;
        if (inside)
            return;
    }
    double low = 120.0, high = 120.0;
    if (!tempoMap.getPoints().empty())
    {
        low = high = tempoMap.getPoints().front().bpm;
        for (const auto& p : tempoMap.getPoints())
        {
            low = juce::jmin (low, p.bpm);
            high = juce::jmax (high, p.bpm);
        }
    }
    // Eight BPM of headroom, then out to multiples of 20: a lone 120 gives 112 and 128, hence
    // 100..140.
    double newMin = juce::jmax (1.0, std::floor ((low - 8.0) / 20.0) * 20.0);
    double newMax = juce::jmin (999.0, std::ceil ((high + 8.0) / 20.0) * 20.0);
    // Too narrow a range is widened to 40 around its middle: a lone 110 gives 100..120, then
    // 90..130. At the limits it is shifted instead of cut, to 1..41 or 959..999.
    if (newMax - newMin < 40.0)
    {
        const double mid = (newMax + newMin) / 2.0;
        if (mid - 20.0 < 1.0)
        {
            newMin = 1.0;
            newMax = 41.0;
        }
        else
        {
            newMin = mid - 20.0;
            newMax = mid + 20.0;
            if (newMax > 999.0)
            {
                newMin = 959.0;
                newMax = 999.0;
            }
        }
    }
    // Joins the fit with the current range: a lone 138 fits 120..160, and with 100..140 shown the
    // result is 100..160.
    if (expandOnly)
    {
        newMax = juce::jmax (newMax, displayMaxBpm);
        newMin = juce::jmin (newMin, displayMinBpm);
    }
    if (newMin == displayMinBpm && newMax == displayMaxBpm)
        return;
    displayMinBpm = newMin;
    displayMaxBpm = newMax;
    if (onDisplayRangeChanged)
        onDisplayRangeChanged();
}

// Three signs of a gesture: a point moved through the callbacks, a drag inside the editor, or an
// open batch. While one holds, applyTempoPoints defers its commit and setTempo drops what it gets.
bool TempoLane::gestureRunning() const
{
    return pointGesture || editor.isDragActive() || gestureDepth > 0;
}

void TempoLane::setTempo (double bpm, const std::vector<TempoPoint>& list)
{
    std::vector<TempoPoint> next;
    if (list.empty())
    {
        Virodad::TempoMap single;
        single.setConstantTempo (bpm);
        next = single.getPoints();
    }
    else
    {
        next = sanitised (list);
    }
    if (next == tempoMap.getPoints() || gestureRunning())
        return;
    tempoMap.setPoints (next);
    // The range comes first, as the rebuild scales the points by it; this full fit may also shrink
    // the range.
    fitDisplayRange (false);
    rebuildDisplayLane();
    repaint();
}

void TempoLane::setMeterMap (const Virodad::MeterMap& map)
{
    if (map.getPoints() == meterMap.getPoints())
        return;
    meterMap = map;
    repaint();
}

void TempoLane::setPixelsPerBeat (double ppb)
{
    const double v = juce::jmax (ppb, 0.0001);
    if (v != pixelsPerBeat)
    {
        pixelsPerBeat = v;
        repaint();
    }
}

void TempoLane::setPlayheadBeat (double beat)
{
    if (beat == playheadBeat)
        return;
    // Needs the old beat, so it must run before the assignment.
    Virodad::RulerLane::repaintPlayheadMove (*this, playheadBeat, beat, pixelsPerBeat);
    playheadBeat = beat;
}

void TempoLane::setContentEndBeat (double beat)
{
    if (beat != contentEndBeat)
    {
        contentEndBeat = beat;
        repaint();
    }
}

// An edit that sanitising reduces to the current points ends here, without repaint or commit. The
// display range is left alone until the commit, so the scale doesn't shift under the mouse during
// a drag.
void TempoLane::applyTempoPoints (std::vector<TempoPoint> list)
{
    auto next = sanitised (std::move (list));
    if (next == tempoMap.getPoints())
        return;
    tempoMap.setPoints (std::move (next));
    rebuildDisplayLane();
    repaint();
    if (!gestureRunning())
        commitTempoPoints();
}

// The map already holds the new points when the owner is told, so an equal list handed back to
// setTempo stops at its comparison.
void TempoLane::commitTempoPoints()
{
    fitDisplayRange (true);
    rebuildDisplayLane();
    if (onTempoPointsChanged)
        onTempoPointsChanged (tempoMap.getPoints());
}

// Adds a point at a whole BPM, 127.6 becoming 128. It is appended before the stable sort, so it
// lands behind a point already at the same beat.
void TempoLane::addTempoPoint (double beat, double bpm)
{
    bpm = std::round (juce::jlimit (1.0, 999.0, bpm));
    auto list = tempoMap.getPoints();
    const double at = juce::jmax (0.0, beat);
    list.push_back ({at, bpm, true, 0.0f, false});
    std::stable_sort (list.begin(), list.end(),
                      [] (const TempoPoint& a, const TempoPoint& b) { return a.beat < b.beat; });
    for (size_t i = 1; i < list.size(); ++i)
        if (std::abs (list[i].beat - at) < 1e-9)
        {
            list[i - 1].ramp = true; // the segment leading into a new point ramps
            break;
        }
    applyTempoPoints (list);
}

// Within 0.05 of a whole number the decimal is dropped: 119.97 gives 120, while 120.5 stays 120.5.
juce::String TempoLane::formatBpm (double x)
{
    if (std::abs (x - std::round (x)) < 0.05)
        return juce::String ((int)std::round (x));
    return juce::String (x, 1);
}

Virodad::AutomationLaneEditor::LaneArea TempoLane::makeLaneArea() const
{
    Virodad::AutomationLaneEditor::LaneArea area;
    area.pixelsPerBeat = pixelsPerBeat;
    area.right = getWidth();
    area.top = 0;
    area.height = getHeight();
    area.originX = 0;
    area.colour = ThemePalette::instance().accent.primary;
    return area;
}

// Returns false and leaves y untouched when the BPM lies outside the display range, instead of
// clamping as valueOf does.
bool TempoLane::bpmToY (double bpm, float& y) const
{
    if (bpm < displayMinBpm || bpm > displayMaxBpm)
        return false;
    y = Virodad::AutomationLaneEditor::valueToY (
        (float)((bpm - displayMinBpm) / juce::jmax (displayMaxBpm - displayMinBpm, 1.0)), makeLaneArea());
    return true;
}

// The callbacks capture this and read the map when called, so a set must not outlive the lane.
// Point values arrive scaled to the display range and go through bpmOf.
Virodad::AutomationLaneEditor::Callbacks TempoLane::makeCallbacks()
{
    Virodad::AutomationLaneEditor::Callbacks cb;
    auto valid = [this] (int i) { return juce::isPositiveAndBelow (i, (int)tempoMap.getPoints().size()); };
    cb.onAddPoint = [this] (double beat, float v) { addTempoPoint (beat, bpmOf (v)); };
    cb.onMovePoint = [this, valid] (int index, double beat, float v)
    {
        if (!valid (index))
            return;
        // Set before applyTempoPoints, so that it sees a running gesture and holds the commit back
        // until onGestureEnd or mouseUp.
        pointGesture = true;
        auto list = tempoMap.getPoints();
        list[(size_t)index].bpm = std::round (juce::jlimit (1.0, 999.0, bpmOf (v)));
        list[(size_t)index].beat = index > 0 ? juce::jmax (0.0, beat) : 0.0;
        applyTempoPoints (list);
    };
    cb.onRemovePoint = [this, valid] (double, int index)
    {
        if (index > 0 && valid (index))
        {
            auto list = tempoMap.getPoints();
            list.erase (list.begin() + index);
            applyTempoPoints (list);
        }
    };
    cb.onSetSegmentCurve = [this, valid] (int index, float c)
    {
        if (!valid (index))
            return;
        auto list = tempoMap.getPoints();
        list[(size_t)index].curve = juce::jlimit (-1.0f, 1.0f, c);
        // rebuildDisplayLane shows a segment without ramp as a hold, so a bend turns the ramp on;
        // a curve of 0 leaves the flag as it was.
        if (c != 0.0f)
            list[(size_t)index].ramp = true;
        applyTempoPoints (list);
    };
    cb.onSetSegmentShape = [this, valid] (int index, int shape)
    {
        if (!valid (index))
            return;
        auto list = tempoMap.getPoints();
        list[(size_t)index].ramp = shape != 1;
        list[(size_t)index].scurve = shape == 2;
        applyTempoPoints (list);
    };
    cb.onSetPointValue = [this, valid] (int index, float v)
    {
        if (!valid (index))
            return;
        auto list = tempoMap.getPoints();
        // Not rounded, unlike a dragged point, so a typed 120.5 keeps its fraction.
        list[(size_t)index].bpm = juce::jlimit (1.0, 999.0, bpmOf (v));
        applyTempoPoints (list);
    };
    cb.constrainBeat = [] (int index, double beat) { return index == 0 ? 0.0 : juce::jmax (0.0, beat); };
    cb.onBeginBatch = [this] { ++gestureDepth; };
    cb.onEndBatch = [this]
    {
        // Batches can nest: the commit comes when the outermost one ends, and an end without a
        // begin is ignored.
        if (gestureDepth > 0 && --gestureDepth == 0)
            commitTempoPoints();
    };
    cb.onLaneMenu = [this] (juce::Point<float> position, int) { showTempoMenu (position.roundToInt()); };
    cb.formatValue = [this] (float v) { return formatBpm (bpmOf (v)); };
    cb.valueSuffix = "BPM";
    cb.parseValue = [this] (const juce::String& text) -> std::optional<float>
    {
        if (text.trim().isEmpty())
            return std::nullopt;
        // Clamped to 1..999 BPM but not to 0..1, so the result can lie outside the view: with
        // 100..140 shown, 180 gives 2.0, which bpmOf turns back into 180.
        return (float)((juce::jlimit (1.0, 999.0, text.getDoubleValue()) - displayMinBpm) /
                       juce::jmax (displayMaxBpm - displayMinBpm, 1.0));
    };
    cb.stepValueText = [] (const juce::String& text, int steps, bool fine)
    {
        // A coarse step snaps to whole BPM, a fine one to tenths: one step up from 120.4 gives 121
        // or 120.5.
        double b = juce::jlimit (1.0, 999.0, text.getDoubleValue()) + steps * (fine ? 0.1 : 1.0);
        b = juce::jlimit (1.0, 999.0, b);
        b = fine ? std::round (b * 10.0) / 10.0 : std::round (b);
        return formatBpm (b);
    };
    cb.getLane = [this] { return &displayLane; };
    cb.onGestureEnd = [this]
    {
        // Cleared here so that mouseUp, which commits when the flag is still set, doesn't commit
        // the same move a second time.
        pointGesture = false;
        rebuildDisplayLane();
        repaint();
        commitTempoPoints();
    };
    return cb;
}

void TempoLane::showTempoMenu (juce::Point<int> position)
{
    juce::PopupMenu menu;
    menu.addItem (5, "Hide tempo lane");
    juce::Component::SafePointer<TempoLane> self (this);
    const auto at = localPointToGlobal (position);
    menu.showMenuAsync (Virodad::TutorialPopupHost::adjustPopupMenuOptions (
                            Virodad::AutomationLanePopups::popupMenuOptionsAt (this, at)),
                        [self] (int result)
                        {
                            if (self != nullptr && result == 5 && self->onHideRequested)
                                self->onHideRequested();
                        });
}

void TempoLane::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu() && e.y >= getHeight() - 4)
    {
        resizing = true;
        resizeStartScreenY = e.getScreenY();
        resizeStartHeight = getHeight();
        return;
    }
    editor.mouseDown (e, makeLaneArea(), &displayLane, snapBeats, makeCallbacks(), this);
    repaint();
}

void TempoLane::mouseDrag (const juce::MouseEvent& e)
{
    if (resizing)
    {
        // Start height plus the whole travel since the press, so the clamp leaves no drift: from
        // 44, 30 pixels up gives 14, held at 28.
        if (onHeightChanged)
            onHeightChanged (juce::jlimit (28, 300, resizeStartHeight + (e.getScreenY() - resizeStartScreenY)));
        return;
    }
    editor.mouseDrag (e, makeLaneArea(), &displayLane, snapBeats, makeCallbacks());
    repaint();
}

void TempoLane::mouseUp (const juce::MouseEvent&)
{
    if (resizing)
    {
        resizing = false;
        return;
    }
    editor.mouseUp (makeCallbacks(), &displayLane);
    if (pointGesture)
    {
        pointGesture = false;
        commitTempoPoints();
    }
    repaint();
}

void TempoLane::mouseMove (const juce::MouseEvent& e)
{
    if (e.y >= getHeight() - 4)
    {
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        if (editor.resetInteraction())
            repaint();
        return;
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (editor.mouseMove (e.position, makeLaneArea(), &displayLane, snapBeats, this))
        repaint();
}

void TempoLane::mouseExit (const juce::MouseEvent&)
{
    if (editor.resetInteraction())
        repaint();
}

void TempoLane::paintGrid (juce::Graphics& g)
{
    if (pixelsPerBeat <= 0.0)
        return;
    const auto base = ThemePalette::instance().app.tracks.laneBgDark;
    const auto barColour = base.brighter (0.18f), beatColour = base.brighter (0.07f);
    const int width = getWidth(), height = getHeight();
    // From the first bar in view on: the lane is as wide as the song.
    const auto clip = g.getClipBounds();
    const double firstVisibleBeat = std::max (0.0, clip.getX() / pixelsPerBeat);
    const int right = std::min (width, clip.getRight());
    auto line = [&] (double beat, juce::Colour c)
    {
        const int x = (int)(beat * pixelsPerBeat);
        if (x >= 0)
        {
            g.setColour (c);
            g.fillRect (x, 0, 1, height);
        }
        return x;
    };
    // Beat lines need 15 pixels: at 20 pixels per beat, a step of 1 is drawn and a step of 0.5 (10
    // pixels) is not. The bar lines are left to the caller, hence start + step and the stop 1e-6
    // short of end.
    auto beats = [&] (double start, double end, double step)
    {
        if (step > 0.0 && step * pixelsPerBeat >= 15.0)
            for (double b = start + step; b < end - 1e-6; b += step)
                if (line (b, beatColour) > right)
                    break;
    };
    // With two or more meters bar lengths can vary, so positions come from the map; the cap of
    // 100000 bars bounds the loop.
    if (meterMap.getPoints().size() >= 2)
    {
        const int firstBar = std::max (0, (int)meterMap.beatToBarPosition (firstVisibleBeat).bar);
        for (int bar = firstBar; bar < firstBar + 100000; ++bar)
        {
            const double start = meterMap.barToBeat (bar);
            if ((int)(start * pixelsPerBeat) > right)
                break;
            beats (start, meterMap.barToBeat (bar + 1), 4.0 / juce::jmax (1, meterMap.meterAtBar (bar).denominator));
            line (start, barColour);
        }
    }
    else
    {
        const double barLength = juce::jmax (1.0, meterMap.beatsPerBarAt (0));
        const double step = 4.0 / juce::jmax (1, meterMap.meterAtBar (0).denominator);
        // Starts at the bar holding the left edge: with 4-beat bars and beat 10 at the edge, k is
        // 2 and the first line falls on beat 8. Multiplying k avoids the error a running sum would
        // gather.
        for (auto k = std::floor (firstVisibleBeat / barLength); k * barLength * pixelsPerBeat <= right; k += 1.0)
        {
            beats (k * barLength, (k + 1) * barLength, step);
            line (k * barLength, barColour);
        }
    }
}

void TempoLane::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().app.tracks.laneBgDark);
    paintGrid (g);
    auto area = makeLaneArea();
    if (contentEndBeat > 0.0)
        area.contentEndX = (float)(contentEndBeat * pixelsPerBeat);
    if (editor.getHoveredPoint() >= 0)
        area.formatValue = [this] (float v) { return formatBpm (bpmOf (v)) + " BPM"; };
    editor.paint (g, area, &displayLane, true, false);
    g.setColour (juce::Colour (0xff2d2d2d));
    g.fillRect (0, 0, getWidth(), 1);
    Virodad::RulerLane::paintPlayhead (g, playheadBeat, pixelsPerBeat, getHeight());
}

juce::String TempoLane::getTooltip()
{
    const int index = editor.getHoveredPoint();
    if (!juce::isPositiveAndBelow (index, (int)tempoMap.getPoints().size()))
        return {};
    const auto& p = tempoMap.getPoints()[(size_t)index];
    const auto pos = meterMap.beatToBarPosition (juce::jmax (0.0, p.beat));
    const double beatNumber = pos.beatInBar + 1.0;
    // Three decimals with trailing zeros cut: 2.5 is first 2.500, then 2.5. A beat within 1e-4 of
    // a whole number is shown as an integer.
    juce::String beatText = std::abs (beatNumber - std::round (beatNumber)) < 1e-4
                                ? juce::String ((int)std::round (beatNumber))
                                : juce::String (beatNumber, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return formatBpm (p.bpm) + " BPM at bar " + juce::String (pos.bar + 1) + "." + beatText +
           (tempoMap.isRampAtBeat (p.beat) ? " (ramp)" : "");
}
