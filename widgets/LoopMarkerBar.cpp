/*
 * Draws the ruler strip and turns left-button gestures into a loop range. A press picks a drag
 * mode from the edge under the mouse, mouseDrag applies that mode, and mouseUp commits the result
 * and returns to idle. Pixels become timeline positions in positionAt(), which snaps and clamps;
 * xOf() goes the other way. The range callbacks run from the mouse handlers alone, so an owner may
 * call the setters from them without being called again.
 */
#include "widgets/LoopMarkerBar.h"

#include "theme/ThemePalette.h"
#include "widgets/RulerPainters.h"

#include <cmath>

LoopMarkerBar::LoopMarkerBar()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void LoopMarkerBar::setLength (double value)
{
    length = juce::jmax (value, 0.0);
    repaint();
}

void LoopMarkerBar::setLoopRange (double start, double end)
{
    loopStart = start;
    loopEnd = end;
    repaint();
}

void LoopMarkerBar::setContentLimit (double value)
{
    contentLimit = juce::jmax (value, 0.0);
    repaint();
}

void LoopMarkerBar::setMeterMap (const Virodad::MeterMap& map)
{
    if (map.getPoints() == meterMap.getPoints())
        return;
    meterMap = map;
    repaint();
}

void LoopMarkerBar::setScale (double value)
{
    // The floor keeps the scale above zero, since positionAt() and minLength() divide by it.
    pixelsPerUnit = juce::jmax (value, 0.0001);
    repaint();
}

void LoopMarkerBar::setPlayheadPosition (double position)
{
    if (position == playheadPosition)
        return;
    // Covers x - 5 to x + 5, enough for the playhead's line and its triangle, which reaches from x
    // - 4 to x + 5. An unset playhead gives an empty strip.
    auto strip = [this] (double p)
    { return p >= 0.0 ? juce::Rectangle<int> (xOf (p) - 5, 0, 11, getHeight()) : juce::Rectangle<int>(); };
    const auto before = strip (playheadPosition), after = strip (position);
    playheadPosition = position;
    if (before.isEmpty() && after.isEmpty())
        repaint();
    else
        repaint (before.isEmpty() ? after : after.isEmpty() ? before : before.getUnion (after));
}

void LoopMarkerBar::setShowBarNumbers (bool on)
{
    showBarNumbers = on;
    repaint();
}

void LoopMarkerBar::setUseMeterMap (bool on)
{
    useMeterMap = on;
    repaint();
}

void LoopMarkerBar::setBarUnit (double value)
{
    barUnit = value > 0.1 ? value : 0.1;
    repaint();
}

// At 20 pixels per unit, no inset and a snap of 1, x = 47 is 2.35 and becomes 2. The clamp comes
// after the snap, so with a limit of 15.5 a position rounded up to 16 ends at 15.5, off the grid.
double LoopMarkerBar::positionAt (float x) const
{
    double p = juce::jmax (0.0, (x - leftInset) / pixelsPerUnit);
    if (snap > 0.0)
        p = std::round (p / snap) * snap;
    return juce::jlimit (0.0, limit(), p);
}

// 1 is the start edge, 2 the end edge, anything else the free ruler. An unset edge is passed as
// nullopt so it can't be hit.
int LoopMarkerBar::zoneAt (float x) const
{
    if (inactive())
        return 0;
    return Virodad::hitLoopEdge (x, loopStart >= 0.0 ? std::optional<float> ((float) xOf (loopStart)) : std::nullopt,
                                 loopEnd >= 0.0 ? std::optional<float> ((float) xOf (loopEnd)) : std::nullopt, 5.0f);
}

void LoopMarkerBar::updateCursor (float x)
{
    setMouseCursor (Virodad::loopEdgeCursor (zoneAt (x), loopEnd >= 0.0));
}

void LoopMarkerBar::mouseMove (const juce::MouseEvent& e)
{
    // During a drag the cursor chosen at the press stays, even when the mouse leaves the edge.
    if (dragMode == 0)
        updateCursor (e.position.x);
}

void LoopMarkerBar::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void LoopMarkerBar::placeStart (float x)
{
    double p = positionAt (x);
    // Without an end there is nothing to keep clear of, so the start goes wherever the mouse is.
    if (loopEnd >= 0.0)
        p = Virodad::clampLoopStart (p, loopStart, loopEnd, minLength());
    loopStart = p;
    if (onLoopRangeChanged)
        onLoopRangeChanged (loopStart, loopEnd, dragging);
    repaint();
}

void LoopMarkerBar::rangeFrom (float anchor, float current)
{
    const auto [start, end] = Virodad::makeLoopRange (positionAt (anchor), positionAt (current), minLength());
    loopStart = start;
    loopEnd = end;
    if (onLoopRangeChanged)
        onLoopRangeChanged (loopStart, loopEnd, dragging);
    repaint();
}

void LoopMarkerBar::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (!onHideRulerLane)
            return;
        juce::PopupMenu menu;
        menu.addItem (1, juce::translate ("Hide ruler lane"));
        // The menu answers later, when the bar may already be deleted or the callback cleared, so
        // both are checked again.
        juce::Component::SafePointer<LoopMarkerBar> safe (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                            [safe] (int id)
                            {
                                if (id == 1 && safe != nullptr && safe->onHideRulerLane)
                                    safe->onHideRulerLane();
                            });
        return;
    }
    // Only the left button edits: a middle press must not move the loop.
    if (!e.mods.isLeftButtonDown() || inactive())
        return;
    const float x = e.position.x;
    dragStartX = x;
    dragStartLoopStart = loopStart;
    dragStartLoopEnd = loopEnd;
    const int zone = zoneAt (x);
    updateCursor (x);
    if (zone == 1)
    {
        // A start without an end can be cleared by a click or pulled into a range, so mode 2 waits
        // to see which it is. With an end present, the press just moves the start.
        dragMode = loopEnd < 0.0 ? 2 : 1;
        // The anchor is the marker itself rather than the pressed pixel, so a range pulled from it
        // begins at the existing start.
        dragAnchorX = (float) xOf (loopStart);
    }
    else if (zone == 2)
    {
        dragMode = 3;
    }
    else
    {
        // Set only for this call, so placeStart() reports the change as part of a running drag.
        const juce::ScopedValueSetter<bool> during (dragging, true);
        // The old end goes first; otherwise placeStart() would clamp the new start against it.
        loopEnd = -1.0;
        placeStart (x);
        dragMode = 6;
        dragAnchorX = x;
    }
}

void LoopMarkerBar::mouseDrag (const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() || inactive())
        return;
    const float x = e.position.x;
    const juce::ScopedValueSetter<bool> during (dragging, true);
    switch (dragMode)
    {
    case 1:
        placeStart (x);
        break;
    case 2:
        // Movement under 3 pixels still counts as a click. Once past that the mode becomes 6, and
        // releasing commits a range instead of clearing the start.
        if (std::abs (x - dragStartX) < 3.0f)
            return;
        dragMode = 6;
        rangeFrom (dragAnchorX, x);
        break;
    case 3:
        loopEnd = Virodad::clampLoopEnd (positionAt (x), loopEnd, juce::jmax (loopStart, 0.0), minLength(), limit());
        if (onLoopRangeChanged)
            onLoopRangeChanged (loopStart, loopEnd, true);
        repaint();
        break;
    case 6:
        if (std::abs (x - dragAnchorX) < 3.0f)
            return;
        rangeFrom (dragAnchorX, x);
        break;
    default:
        break;
    }
}

void LoopMarkerBar::mouseUp (const juce::MouseEvent& e)
{
    // Still mode 2 means the mouse hardly moved: a click on a lone start marker, which clears the
    // loop.
    if (dragMode == 2)
    {
        loopStart = loopEnd = -1.0;
        if (onLoopRangeCommitted)
            onLoopRangeCommitted (-1.0, -1.0);
        if (onLoopRangeChanged)
            onLoopRangeChanged (-1.0, -1.0, false);
        repaint();
    }
    else if (dragMode != 0)
    {
        // The commit comes before the closing change report, whose false tells the owner that the
        // drag is over.
        if (onLoopRangeCommitted)
            onLoopRangeCommitted (loopStart, loopEnd);
        if (onLoopRangeChanged)
            onLoopRangeChanged (loopStart, loopEnd, false);
    }
    dragMode = 0;
    updateCursor (e.position.x);
}

juce::String LoopMarkerBar::getTooltip()
{
    // An empty text shows no tooltip.
    if (getWidth() - leftInset < 2 || length <= 0.0)
        return {};
    switch (zoneAt ((float) getMouseXYRelative().x))
    {
    case 1:
        return juce::translate (loopEnd < 0.0 ? "Loop start - drag to make a loop range, or click to clear it."
                                              : "Loop start - drag to move where the loop begins.");
    case 2: return juce::translate ("Loop end - drag to move where the loop stops.");
    default: return juce::translate ("Ruler - click to set the loop start, or drag to mark a loop range.");
    }
}

void LoopMarkerBar::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto& markers = palette.app.loopMarkers;
    const int h = getHeight(), W = getWidth(), d = W - leftInset;
    if (leftInset > 0)
    {
        g.setColour (markers.margin);
        g.fillRect (0, 0, leftInset, h);
    }
    g.setGradientFill ({markers.background.brighter (0.09f), 0.0f, 0.0f, markers.background, 0.0f, (float) h, false});
    g.fillRect (leftInset, 0, d, h);
    if (d < 2 || length <= 0.0)
        return;

    // Keeps the region's fill within the timeline when the loop reaches past its length.
    auto clamped = [this] (double p) { return xOf (juce::jlimit (0.0, length, p)); };
    if (loopEnd >= 0.0 && loopEnd > loopStart)
    {
        g.setColour (Virodad::loopRegionFill());
        const int x1 = clamped (loopStart), x2 = clamped (loopEnd);
        g.fillRect (x1, 0, x2 - x1, h);
    }

    const auto ruler = timeRulerProvider ? timeRulerProvider() : TimeRuler{};
    if (ruler.enabled)
    {
        // With bars shown, seconds take the upper half and bars the lower. A height of 25 splits
        // into 12 and 13, so no row is lost.
        const bool withBars = ruler.showBars && ruler.secondsPerBeat > 0.000000001;
        Virodad::drawTimeRuler (g, {leftInset, W, pixelsPerUnit, 0.0, nullptr}, {0, withBars ? h / 2 : h});
        if (withBars)
        {
            const int n = juce::jmax (1, ruler.beatsPerBar);
            // The meter is rebuilt only when the beats per bar change, not at each paint.
            if (n != rulerNumerator)
            {
                rulerNumerator = n;
                rulerMeter.setSingleMeter (n, 4);
            }
            // Positions are seconds here, so the scale is converted to pixels per beat: 0.5
            // seconds per beat at 20 pixels per second gives 10.
            Virodad::drawBarRuler (g, {leftInset, W, ruler.secondsPerBeat * pixelsPerUnit, ruler.beatOffset, &rulerMeter},
                                   {h / 2, h - h / 2});
        }
    }
    else if (showBarNumbers && barUnit > 0.0)
    {
        if (useMeterMap)
        {
            Virodad::drawBarRuler (g, {leftInset, W, pixelsPerUnit, 0.0, &meterMap}, {0, h});
        }
        else
        {
            g.setColour (markers.barNumberText);
            g.setFont (10.0f);
            auto number = [&] (int index, int x)
            {
                if (x >= leftInset && x < W)
                    g.drawText (juce::String (index + 1), x - 15, 0, 30, h, juce::Justification::centred, false);
            };
            if (meterMap.getPoints().size() >= 2)
            {
                int k = 1;
                // Doubles the step until labels, drawn 30 pixels wide, stand at least 42 apart.
                // Four beats at 5 pixels make a 20-pixel bar, so the step goes 1, 2, 4 and the
                // labels read 1, 5, 9. The cap ends the loop at tiny scales.
                while (k * meterMap.beatsPerBarAt (0) * pixelsPerUnit < 42.0 && k < (1 << 20))
                    k *= 2;
                for (int i = 0; i <= 99999; i += k)
                {
                    const int x = xOf (meterMap.barToBeat (i));
                    if (x >= W)
                        break;
                    number (i, x);
                }
            }
            else
            {
                int k = 1;
                while (pixelsPerUnit * barUnit * k < 42.0 && k < (1 << 20))
                    k *= 2;
                // Runs up to one bar past the right edge; number() drops whatever falls outside
                // the strip.
                for (int i = 0; i * barUnit <= barUnit + d / pixelsPerUnit; i += k)
                    number (i, xOf (i * barUnit));
            }
        }
    }

    const auto markerColour = Virodad::loopMarkerColour();
    if (loopStart >= 0.0 && loopStart < loopEnd)
        Virodad::drawLoopLine (g, xOf (loopStart), xOf (loopEnd), 0, markerColour);
    if (loopStart >= 0.0)
        Virodad::drawLoopHandle (g, xOf (loopStart), 0, h, false, markerColour);
    if (loopEnd >= 0.0)
        Virodad::drawLoopHandle (g, xOf (loopEnd), 0, h, true, markerColour);

    // Drawn last so the playhead stays visible over the loop markers.
    if (playheadPosition >= 0.0)
    {
        const int x = xOf (playheadPosition);
        g.setColour (palette.playheadColour());
        g.fillRect (x, 0, 1, h);
        juce::Path triangle;
        triangle.addTriangle ((float) x - 4.0f, 0.0f, (float) x + 5.0f, 0.0f, (float) x + 0.5f, (float) juce::jmin (h, 6));
        g.fillPath (triangle);
    }
}
