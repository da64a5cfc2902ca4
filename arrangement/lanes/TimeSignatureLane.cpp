/*
 * Shows the meter changes as chips at the beats where their bars begin and lets the user move,
 * edit, add and delete them. A press records the chip and builds previewMap, the meters without
 * it; dragging finds the target bar in that map, and the release writes the move. Double clicks
 * and the context menu lead to a popup editor tied to a bar number. Moves, edits and deletions end
 * in commitMeterPoints, which updates meterMap and then tells the owner. Chip indices are
 * positions in meterMap's list, and index 0 can be edited but not moved or deleted.
 */
#include "arrangement/lanes/TimeSignatureLane.h"
#include "widgets/AutomationLanePopups.h"

#include "arrangement/lanes/MeterEditPopup.h"
#include "arrangement/lanes/RulerLaneSupport.h"
#include "theme/ThemePalette.h"
#include "widgets/CallOutBoxes.h"
#include "widgets/tutorial/TutorialPopupHost.h"

#include <cmath>

using namespace Virodad;

TimeSignatureLane::TimeSignatureLane() = default;

juce::String TimeSignatureLane::labelOf (const MeterPoint& p)
{
    return juce::String (p.numerator) + "/" + juce::String (p.denominator);
}

void TimeSignatureLane::setTimeSignature (int numerator, int denominator, const std::vector<MeterPoint>& points)
{
    MeterMap next;
    // An empty list stands for one meter throughout. An equal list handed back after a commit
    // stops at the comparison below and causes no repaint.
    if (points.empty())
        next.setSingleMeter (numerator, denominator);
    else
        next.setPoints (points);
    if (next.getPoints() == meterMap.getPoints())
        return;
    meterMap = next;
    ++repaintRequests;
    repaint();
}

void TimeSignatureLane::setPixelsPerBeat (double ppb)
{
    const double v = juce::jmax (ppb, 0.0001);
    if (v == pixelsPerBeat)
        return;
    pixelsPerBeat = v;
    ++repaintRequests;
    repaint();
}

void TimeSignatureLane::setPlayheadBeat (double beat)
{
    if (beat == playheadBeat)
        return;
    RulerLane::repaintPlayheadMove (*this, playheadBeat, beat, pixelsPerBeat);
    playheadBeat = beat;
}

juce::Rectangle<int> TimeSignatureLane::chipBounds (int index) const
{
    const auto& p = meterMap.getPoints()[(size_t) index];
    // The 12 leaves 6 pixels either side of the centred label; a chip's width follows its text,
    // not the length of its bar.
    const int width = (int) std::ceil (labelFont.getStringWidthFloat (labelOf (p))) + 12;
    return {RulerLane::beatToX (meterMap.barToBeat (p.bar), pixelsPerBeat), 2, width, juce::jmax (0, getHeight() - 4)};
}

int TimeSignatureLane::chipIndexAt (juce::Point<int> p) const
{
    for (int i = 0; i < (int) meterMap.getPoints().size(); ++i)
        if (chipBounds (i).contains (p))
            return i;
    return -1;
}

void TimeSignatureLane::paint (juce::Graphics& g)
{
    RulerLane::paintBackground (g, getLocalBounds());
    const auto& primary = ThemePalette::instance().accent.primary;
    const auto& points = meterMap.getPoints();
    g.setFont (labelFont);
    for (int i = 0; i < (int) points.size(); ++i)
    {
        auto chip = chipBounds (i);
        // The dragged chip follows the mouse by the point it was grabbed at, while meterMap keeps
        // the old bar until release.
        if (dragging && i == dragIndex)
            chip.setX ((int) (dragX - grabOffset));
        const auto c = points[(size_t) i].color != 0 ? juce::Colour (points[(size_t) i].color) : primary;
        g.setColour (c);
        g.fillRoundedRectangle (chip.toFloat(), 3.0f);
        g.setColour (c.contrasting (0.9f));
        g.drawText (labelOf (points[(size_t) i]), chip, juce::Justification::centred, false);
        g.setColour (c.brighter (0.3f));
        g.fillRect (chip.getX(), 0, 2, getHeight());
    }
    if (dragging && dragTargetBar >= 0)
    {
        g.setColour (primary.withAlpha (0.9f));
        // Measured in previewMap, as the target bar was; meterMap still counts the dragged change,
        // so the same bar number may lie elsewhere there.
        g.fillRect (RulerLane::beatToX (previewMap.barToBeat (dragTargetBar), pixelsPerBeat) - 1, 0, 2, getHeight());
    }
    RulerLane::paintPlayhead (g, playheadBeat, pixelsPerBeat, getHeight());
}

void TimeSignatureLane::mouseDown (const juce::MouseEvent& e)
{
    const int idx = chipIndexAt (e.getPosition());
    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        if (idx < 0)
            menu.addItem (3, "Hide time signature lane");
        else
            menu.addItem (1, "Edit time signature...");
        if (idx > 0)
            menu.addItem (2, "Delete");
        juce::Component::SafePointer<TimeSignatureLane> self (this);
        const auto at = e.getScreenPosition();
        menu.showMenuAsync (Virodad::TutorialPopupHost::adjustPopupMenuOptions (
                            Virodad::AutomationLanePopups::popupMenuOptionsAt (this, at)),
                            [self, idx] (int result)
                            {
                                if (self != nullptr)
                                    self->handleMenuResult (result, idx);
                            });
        return;
    }
    if (idx <= 0)
        return;
    pressed = true;
    dragging = false;
    dragIndex = idx;
    mouseDownX = dragX = (float) e.x;
    grabOffset = (float) e.x - (float) chipBounds (idx).getX();
    dragTargetBar = meterMap.getPoints()[(size_t) idx].bar;
    // Taking the dragged change out keeps bar starts from depending on its old place: in 4/4 with
    // a change to 3/4 at bar 2, bar 4 starts at beat 14 in meterMap but at beat 16 in previewMap.
    // Since idx is above 0, at least one point remains.
    auto others = meterMap.getPoints();
    others.erase (others.begin() + idx);
    previewMap.setPoints (others);
}

void TimeSignatureLane::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    if (pressed && ! dragging)
    {
        // Below the threshold the press stays a click, so a slightly shaky double click moves
        // nothing.
        if (std::abs ((float) e.x - mouseDownX) < (float) RulerLane::dragThresholdPixels)
            return;
        dragging = true;
    }
    if (! dragging)
        return;
    // Holds the chip's left edge at the start of bar 1 or later, which keeps a moved change out of
    // bar 0.
    const float minX = (float) (pixelsPerBeat * previewMap.barToBeat (1)) + grabOffset;
    dragX = juce::jmax ((float) e.x, minX);
    // The chip's left edge, not the mouse, picks the nearest bar line: at 20 pixels per beat in
    // 4/4, an edge at 130 is beat 6.5, 2.5 into bar 1 and past its half, so the target is bar 2;
    // an edge at 110 stays on bar 1.
    const double beat = juce::jmax (0.0, (double) (dragX - grabOffset) / pixelsPerBeat);
    const int bar = previewMap.beatToBarPosition (beat).bar;
    const double length = previewMap.beatsPerBarAt (bar);
    const double offset = beat - previewMap.barToBeat (bar);
    const int target = (length > 0.0 && offset >= length * 0.5) ? bar + 1 : bar;
    dragTargetBar = juce::jmax (1, target);
    repaint();
    RulerLane::followAutoScroll (*this, onDragAutoScroll, e);
}

void TimeSignatureLane::resetDrag()
{
    pressed = dragging = false;
    dragIndex = -1;
    dragTargetBar = -1;
}

void TimeSignatureLane::mouseUp (const juce::MouseEvent&)
{
    // Stops the repeat that followAutoScroll may have started.
    beginDragAutoRepeat (0);
    const bool wasDragging = dragging;
    const int target = dragTargetBar;
    const int index = dragIndex;
    resetDrag();
    const auto& points = meterMap.getPoints();
    // setTimeSignature can replace the map during a drag, so the index is checked against the
    // present list.
    if (! wasDragging || index <= 0 || index >= (int) points.size())
        return;
    if (points[(size_t) index].bar == target)
    {
        repaint();
        return;
    }
    for (size_t i = 0; i < points.size(); ++i)
        if ((int) i != index && points[i].bar == target)
        {
            repaint(); // a bar holds one change: the move is refused
            return;
        }
    auto moved = points;
    moved[(size_t) index].bar = target;
    commitMeterPoints (moved);
}

void TimeSignatureLane::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    resetDrag();
    const int idx = chipIndexAt (e.getPosition());
    if (idx >= 0)
    {
        const auto& p = meterMap.getPoints()[(size_t) idx];
        openEditor (p.bar, p.numerator, p.denominator, p.color);
        return;
    }
    // An empty spot edits the bar under the mouse, starting from the meter in force there: at 20
    // pixels per beat in 4/4, x = 130 is beat 6.5, so bar 1.
    const int bar = juce::jmax (0, meterMap.beatToBarPosition (juce::jmax (0.0, e.x / pixelsPerBeat)).bar);
    const auto meter = meterMap.meterAtBar (bar);
    openEditor (bar, meter.numerator, meter.denominator, 0);
}

// The menu answers later and the map may have changed since it opened, so idx is checked again.
// Result 0, a dismissed menu, matches no branch.
void TimeSignatureLane::handleMenuResult (int itemId, int idx)
{
    const auto& points = meterMap.getPoints();
    const int count = (int) points.size();
    if (itemId == 1 && idx >= 0 && idx < count)
        openEditor (points[(size_t) idx].bar, points[(size_t) idx].numerator, points[(size_t) idx].denominator,
                    points[(size_t) idx].color);
    else if (itemId == 2 && idx > 0 && idx < count)
    {
        auto fewer = points;
        fewer.erase (fewer.begin() + idx);
        commitMeterPoints (fewer);
    }
    else if (itemId == 3 && onHideRequested)
        onHideRequested();
}

void TimeSignatureLane::openEditor (int bar, int numerator, int denominator, juce::uint32 colour)
{
    auto popup = std::make_unique<MeterEditPopup> (numerator, denominator, colour);
    juce::Component::SafePointer<TimeSignatureLane> self (this);
    // Remembers the bar, not the index, as the list may change while the popup is open; the lane
    // itself may be gone by then, hence the safe pointer.
    popup->onApply = [self, bar] (int n, int d, juce::uint32 c)
    {
        if (self != nullptr)
            self->applyMeterEdit (bar, n, d, c);
    };
    juce::Rectangle<int> anchor (RulerLane::beatToX (meterMap.barToBeat (bar), pixelsPerBeat), 0, 40, getHeight());
    const auto& points = meterMap.getPoints();
    for (int i = 0; i < (int) points.size(); ++i)
        if (points[(size_t) i].bar == bar)
            anchor = chipBounds (i);
    // When the lane isn't showing, the popup is not launched and is destroyed on return.
    if (isShowing())
        launchAnchoredCallOut (std::move (popup), localAreaToGlobal (anchor), nullptr, 12.0f);
}

// Changes the point at this bar if there is one and adds one otherwise, so an edit doesn't give a
// bar a second change.
void TimeSignatureLane::applyMeterEdit (int bar, int numerator, int denominator, juce::uint32 colour)
{
    auto points = meterMap.getPoints();
    bool found = false;
    for (auto& p : points)
        if (p.bar == bar)
        {
            p.numerator = numerator;
            p.denominator = denominator;
            p.color = colour;
            found = true;
        }
    if (! found)
        points.push_back ({bar, numerator, denominator, colour});
    commitMeterPoints (points);
}

// The owner gets the list as the map stores it, not as passed in, and after the map is up to date.
void TimeSignatureLane::commitMeterPoints (std::vector<MeterPoint> points)
{
    meterMap.setPoints (std::move (points));
    repaint();
    if (onMeterPointsChanged)
        onMeterPointsChanged (meterMap.getPoints());
}

juce::String TimeSignatureLane::getTooltip()
{
    const int idx = chipIndexAt (getMouseXYRelative());
    if (idx < 0)
        return "Time signatures. Double-click a bar to add a change here.";
    const auto label = labelOf (meterMap.getPoints()[(size_t) idx]);
    return idx == 0 ? label + " - the song time signature. Double-click to edit it."
                    : label + " - drag to move, double-click to edit, right-click to delete.";
}
