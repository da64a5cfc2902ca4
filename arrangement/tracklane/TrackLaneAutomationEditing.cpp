// The automation rows on screen: the areas handed to the shared point editor,
// the pointer on the rows and their divider, and their painting. Every edit
// leaves through the lane's automation members.

#include "arrangement/tracklane/TrackLaneComponent.h"

#include "theme/ThemePalette.h"

#include <algorithm>
#include <cmath>

using Editor = Virodad::AutomationLaneEditor;

// Resolves a row and clip id to the geometry and lane the point editor works on. Clip id 0 stands
// for a track row; a clip row needs the id of a clip on this lane. The valid flag is set only at
// the end, so every early return gives an invalid hit. A valid hit can still have a null lane,
// when no automation exists there yet.
TrackLaneComponent::AutomationHit TrackLaneComponent::automationHitFor (int row, juce::int64 clipId) const
{
    AutomationHit hit;
    if (collapsed || row < 0 || row >= (int)automationRows.size())
        return hit;
    const auto& r = automationRows[(size_t)row];
    const double z = pixelsPerBeat;
    auto& v = hit.view;
    v.pixelsPerBeat = z;
    v.top = automationRowTop (row);
    v.height = automationRowHeight();
    v.colour = automationRowColour (row);
    v.baselineValue = r.defaultValue;
    // The row number plus one fills the bits from 48 up and the clip id the 48 below, so areas on
    // different rows or clips get separate keys. Row 0 with clip 5 gives 0x0001000000000005.
    v.laneKey = (juce::uint64) (row + 1) << 48;
    if (r.isClipAutomation)
    {
        const auto* clip = findClip (clipId);
        if (clip == nullptr)
            return hit;
        // Both edges are rounded from beats on the lane, not from a rounded width, so clips that
        // meet at a beat share a pixel edge. At 40 pixels per beat, a clip at beat 2 lasting 3
        // beats spans 80 to 200.
        v.originX = (int)std::lround (z * clip->startBeat);
        v.right = (int)std::lround ((clip->startBeat + clip->lengthBeats) * z);
        v.laneKey ^= (juce::uint64)clipId & 0xFFFFFFFFFFFFull;
        hit.lane = findClipAutomation (clipId, r.parameterId);
    }
    else
    {
        if (clipId != 0)
            return hit;
        v.right = getWidth();
        if (songEndBeat > 0.0)
            v.contentEndX = (float)(z * songEndBeat);
        // This points into the row's own data, so it must not be kept once the rows change. The
        // drag and hover records hold only row and clip id, and the hit is built anew for each
        // event.
        hit.lane = r.lane ? &*r.lane : nullptr;
    }
    hit.valid = true;
    hit.row = row;
    hit.clipId = clipId;
    hit.parameterId = r.parameterId;
    return hit;
}

TrackLaneComponent::AutomationHit TrackLaneComponent::hitTestAutomation (juce::Point<float> p) const
{
    const int row = automationRowAt ((int)p.y);
    if (row < 0)
        return {};
    if (!automationRows[(size_t)row].isClipAutomation)
        return automationHitFor (row, 0);
    const double beat = p.x / pixelsPerBeat;
    for (const auto& c : clips)
        if (beat >= c.startBeat && beat < c.startBeat + c.lengthBeats)
            return automationHitFor (row, c.contentId);
    return {};
}

// Builds the functions through which the editor reports edits for one area. They capture ids by
// value and the component through a SafePointer, so a call after the component is gone does
// nothing. Each handler is also tested when called, since it may be unset.
Editor::Callbacks TrackLaneComponent::makeAutomationCallbacks (int row, juce::int64 clipId,
                                                               const juce::String& parameterId)
{
    Editor::Callbacks cb;
    const int track = trackIndex;
    const juce::String id = parameterId;
    juce::Component::SafePointer<TrackLaneComponent> self (this);
    // Both branches fill the same set of callbacks. Track rows report to the track handlers, clip
    // rows to the clip handlers, which also receive the clip id.
    if (clipId == 0)
    {
        cb.onAddPoint = [self, track, id] (double beat, float value)
        {
            if (self != nullptr && self->onAutomationPointAdded)
                self->onAutomationPointAdded (track, id, beat, value);
        };
        cb.onMovePoint = [self, track, id] (int index, double beat, float value)
        {
            if (self != nullptr && self->onAutomationPointMoved)
                self->onAutomationPointMoved (track, id, index, beat, value);
        };
        cb.onRemovePoint = [self, track, id] (double beat, int index)
        {
            if (self != nullptr && self->onAutomationPointDeleted)
                self->onAutomationPointDeleted (track, id, beat, index);
        };
        cb.onPointMoveFinished = [self, track, id] (int index, double beat)
        {
            if (self != nullptr && self->onAutomationPointDragFinished)
                self->onAutomationPointDragFinished (track, id, index, beat);
        };
        cb.onSetSegmentCurve = [self, track, id] (int index, float curve)
        {
            if (self != nullptr && self->onAutomationCurveChanged)
                self->onAutomationCurveChanged (track, id, index, curve);
        };
        cb.onSetSegmentShape = [self, track, id] (int index, int shape)
        {
            if (self != nullptr && self->onAutomationPointShapeChanged)
                self->onAutomationPointShapeChanged (track, id, index, shape);
        };
        cb.onReplacePoints = [self, track, id] (const std::vector<AutomationPoint>& points)
        {
            if (self != nullptr && self->onAutomationPointsReplaced)
                self->onAutomationPointsReplaced (track, id, points);
        };
        // The lane is looked up on every call because an edit may have replaced the rows since the
        // callbacks were made. The bounds check covers a list that has become shorter.
        cb.getLane = [self, row]() -> const ::AutomationLane*
        {
            if (self == nullptr || row < 0 || row >= (int)self->automationRows.size())
                return nullptr;
            const auto& lane = self->automationRows[(size_t)row].lane;
            return lane ? &*lane : nullptr;
        };
    }
    else
    {
        cb.onAddPoint = [self, track, clipId, id] (double beat, float value)
        {
            if (self != nullptr && self->onClipAutomationPointAdded)
                self->onClipAutomationPointAdded (track, clipId, id, beat, value);
        };
        cb.onMovePoint = [self, track, clipId, id] (int index, double beat, float value)
        {
            if (self != nullptr && self->onClipAutomationPointMoved)
                self->onClipAutomationPointMoved (track, clipId, id, index, beat, value);
        };
        cb.onRemovePoint = [self, track, clipId, id] (double beat, int index)
        {
            if (self != nullptr && self->onClipAutomationPointDeleted)
                self->onClipAutomationPointDeleted (track, clipId, id, beat, index);
        };
        cb.onPointMoveFinished = [self, track, clipId, id] (int index, double beat)
        {
            if (self != nullptr && self->onClipAutomationPointDragFinished)
                self->onClipAutomationPointDragFinished (track, clipId, id, index, beat);
        };
        cb.onSetSegmentCurve = [self, track, clipId, id] (int index, float curve)
        {
            if (self != nullptr && self->onClipAutomationCurveChanged)
                self->onClipAutomationCurveChanged (track, clipId, id, index, curve);
        };
        cb.onSetSegmentShape = [self, track, clipId, id] (int index, int shape)
        {
            if (self != nullptr && self->onClipAutomationPointShapeChanged)
                self->onClipAutomationPointShapeChanged (track, clipId, id, index, shape);
        };
        cb.onReplacePoints = [self, track, clipId, id] (const std::vector<AutomationPoint>& points)
        {
            if (self != nullptr && self->onClipAutomationPointsReplaced)
                self->onClipAutomationPointsReplaced (track, clipId, id, points);
        };
        cb.getLane = [self, clipId, id]() -> const ::AutomationLane*
        { return self != nullptr ? self->findClipAutomation (clipId, id) : nullptr; };
    }
    cb.onLaneMenu = [self, row, clipId] (juce::Point<float> position, int)
    {
        if (self != nullptr)
            self->showAutomationContextMenu (row, position, clipId);
    };
    // The formatter and the parser below are set only when the component has one, and are tested
    // again at the call in case they were removed meanwhile.
    if (formatAutomationValue)
        cb.formatValue = [self, track, id] (float value)
        {
            return self != nullptr && self->formatAutomationValue ? self->formatAutomationValue (track, id, value)
                                                                  : juce::String();
        };
    if (parseAutomationValue)
        cb.parseValue = [self, track, id] (const juce::String& text) -> std::optional<float>
        {
            if (self == nullptr || !self->parseAutomationValue)
                return std::nullopt;
            return self->parseAutomationValue (track, id, text);
        };
    return cb;
}

// Finds where a point of a track parameter appears, as a 14 by 14 square around its centre: a
// point at (100, 50) gives x 93 to 107 and y 43 to 57. Clip rows are passed over, even with the
// same parameter id. On false, area is left unchanged.
bool TrackLaneComponent::getAutomationPointBounds (const juce::String& parameterId, double beat, float value,
                                                   juce::Rectangle<float>& area) const
{
    if (collapsed || automationRows.empty())
        return false;
    for (int i = 0; i < (int)automationRows.size(); ++i)
    {
        if (automationRows[(size_t)i].parameterId != parameterId || automationRows[(size_t)i].isClipAutomation)
            continue;
        const auto view = automationHitFor (i, 0).view;
        const juce::Point<float> centre (Editor::beatToX (beat, view), Editor::valueToY (value, view));
        if (!getLocalBounds().toFloat().contains (centre))
            return false; // off the lane: nothing to point at
        area = juce::Rectangle<float> (14.0f, 14.0f).withCentre (centre);
        return true;
    }
    return false;
}

// ---- the pointer on the rows

void TrackLaneComponent::repaintDivider()
{
    // The strip is taller than the line so that it covers it fully: with a clip area of 100 pixels
    // it spans y 96 to 103, and the line is painted at 99 and 100.
    repaint (0, clipAreaHeight() - 4, getWidth(), 7);
}

// Clears the hover state of points and divider without repainting. A drag in progress keeps its
// own record.
void TrackLaneComponent::resetAutomationHover()
{
    automationEditor.resetInteraction();
    automationHover = {};
    divider.hovered = false;
}

// Returns true when the press belongs to the automation area and false when the caller should
// handle it. The divider is tested first, so a left press on it never reaches a point beneath.
bool TrackLaneComponent::automationMouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown() && isOverAutomationDivider (e.position))
    {
        divider.dragging = true;
        divider.pressY = e.y;
        // The height on screen is the base for the drag, while fixedAtPress remembers the stored
        // height, so that the release can tell whether the setting changed.
        divider.heightAtPress = std::max (0, getHeight() - clipAreaHeight());
        divider.fixedAtPress = automationAreaHeight;
        repaintDivider();
        return true;
    }
    if (automationRowAt ((int)e.position.y) < 0)
        return false;
    const auto hit = hitTestAutomation (e.position);
    if (!hit.valid)
        return true; // between the clips of a clip row
    const auto callbacks = makeAutomationCallbacks (hit.row, hit.clipId, hit.parameterId);
    const bool started = automationEditor.mouseDown (e, hit.view, hit.lane, gridBeats, callbacks, this);
    // A popup press never starts a drag, even if the editor handled it. The hover is set to the
    // pressed area so that it is highlighted without waiting for a mouse move.
    automationDrag = {started && !e.mods.isPopupMenu(), hit.row, hit.clipId};
    automationHover = {true, hit.row, hit.clipId};
    repaint();
    return true;
}

bool TrackLaneComponent::automationMouseDrag (const juce::MouseEvent& e)
{
    if (divider.dragging)
    {
        // Dragging up enlarges the area: from a height of 120, a press at y 200 moved to y 170
        // asks for 120 - (170 - 200) = 150, before clamping.
        const int h = clampAutomationAreaHeight ((int)std::lround (divider.heightAtPress - (e.y - divider.pressY)));
        automationAreaCarry = 0.0;
        if (h != automationAreaHeight)
        {
            automationAreaHeight = h;
            repaintLane();
        }
        return true;
    }
    if (!automationDrag.active)
        return false;
    // The drag stays on the row and clip where it began.
    const auto hit = automationHitFor (automationDrag.row, automationDrag.clipId);
    // If the row or clip disappears during the drag, the hit is invalid and no edit is sent, but
    // the drag remains active and keeps the mouse until release.
    if (hit.valid)
        automationEditor.mouseDrag (e, hit.view, hit.lane, gridBeats,
                                    makeAutomationCallbacks (hit.row, hit.clipId, hit.parameterId));
    repaint();
    return true;
}

bool TrackLaneComponent::automationMouseUp (const juce::MouseEvent& e)
{
    if (divider.dragging)
    {
        divider.dragging = false;
        divider.hovered = isOverAutomationDivider (e.position);
        repaintDivider();
        // The handler hears of the new height once, on release, and not for a plain click or a
        // drag that returns to the stored height.
        if (automationAreaHeight != divider.fixedAtPress && onAutomationAreaHeightChanged)
            onAutomationAreaHeightChanged (trackIndex);
        return true;
    }
    if (!automationDrag.active)
        return false;
    const auto hit = automationHitFor (automationDrag.row, automationDrag.clipId);
    if (hit.valid)
        automationEditor.mouseUp (makeAutomationCallbacks (hit.row, hit.clipId, hit.parameterId), hit.lane);
    else
        automationEditor.mouseUp ({}, nullptr);
    automationDrag = {};
    repaint();
    return true;
}

bool TrackLaneComponent::automationMouseMove (const juce::MouseEvent& e)
{
    if (isOverAutomationDivider (e.position))
    {
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        if (!divider.hovered)
        {
            divider.hovered = true;
            repaintDivider();
        }
        // Over the divider no point may stay hovered, since a press there would resize the area
        // instead.
        automationEditor.resetInteraction();
        automationHover = {};
        return true;
    }
    if (divider.hovered)
    {
        divider.hovered = false;
        repaintDivider();
    }
    if (automationRowAt ((int)e.position.y) < 0)
    {
        const bool was = automationHover.active || automationEditor.resetInteraction();
        automationHover = {};
        if (was)
            repaint();
        return false;
    }
    const auto hit = hitTestAutomation (e.position);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (!hit.valid)
    {
        const bool was = automationHover.active || automationEditor.resetInteraction();
        automationHover = {};
        if (was)
            repaint();
        return true;
    }
    const bool changed = automationEditor.mouseMove (e.position, hit.view, hit.lane, gridBeats, this);
    // The highlight can move to another row or clip while the editor itself reports no change, so
    // this is compared separately before the hover record is overwritten.
    const bool moved =
        !automationHover.active || automationHover.row != hit.row || automationHover.clipId != hit.clipId;
    automationHover = {true, hit.row, hit.clipId};
    if (changed || moved)
        repaint();
    return true;
}

void TrackLaneComponent::automationMouseExit()
{
    // The editor is reset first so that the reset happens whether or not an area was hovered; the
    // other way round, the short circuit could skip it.
    bool changed = automationEditor.resetInteraction() || automationHover.active;
    automationHover = {};
    // During a divider drag the pointer may leave the lane; the hover flag is then left for the
    // mouse up to work out again.
    if (!divider.dragging && divider.hovered)
    {
        divider.hovered = false;
        changed = true;
    }
    if (changed)
        repaint();
}

// ---- painting

void TrackLaneComponent::drawAutomationLanes (juce::Graphics& g)
{
    if (collapsed || automationRows.empty())
        return;
    const int w = getWidth(), rowHeight = automationRowHeight();
    const auto visible = g.getClipBounds();
    // A drag takes precedence over the hover, so the highlight stays on the area being edited
    // while the pointer crosses other rows.
    const auto& highlight = automationDrag.active ? automationDrag : automationHover;
    int labelX = 4;
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        labelX = viewport->getViewPositionX() + 4;
    for (int i = 0; i < (int)automationRows.size(); ++i)
    {
        const auto& row = automationRows[(size_t)i];
        const int top = automationRowTop (i);
        // Rows outside the clip region are skipped before any view is built or lane looked up.
        if (!visible.intersects (juce::Rectangle<int> (0, top, w, rowHeight)))
            continue;
        const auto colour = automationRowColour (i);
        const auto paintArea = [&] (const AutomationHit& hit)
        {
            if (!hit.valid)
                return;
            auto view = hit.view;
            const bool lit = highlight.active && highlight.row == i && highlight.clipId == hit.clipId;
            // Value text is enabled on a copy of the view, only for the highlighted area and only
            // while a point is hovered, so the other areas paint without it.
            if (lit && formatAutomationValue && automationEditor.getHoveredPoint() >= 0)
                view.formatValue = [this, id = row.parameterId] (float v)
                { return formatAutomationValue (trackIndex, id, v); };
            automationEditor.paint (g, view, hit.lane, lit, false);
        };
        if (row.isClipAutomation)
        {
            // The background stops two pixels short of the row's bottom, which separates it from
            // the next row; a row of two pixels or less would have nothing to fill.
            if (rowHeight > 2)
            {
                g.setColour (juce::Colour (0x30000000).interpolatedWith (colour.withAlpha (0.06f), 0.5f));
                g.fillRect (0, top, w, rowHeight - 2);
                g.setColour (colour.withAlpha (0.3f));
                g.fillRect (0, top, w, 1);
            }
            // Every clip gets its area painted, including those without automation for this
            // parameter, whose lane is null.
            for (const auto& c : clips)
                paintArea (automationHitFor (i, c.contentId));
        }
        else
            paintArea (automationHitFor (i, 0));

        // Rows of 12 pixels or less are too low for the 10-point label and go without a name.
        if (rowHeight > 12)
        {
            auto text = row.displayName.isNotEmpty() ? row.displayName : row.parameterId;
            if (row.isClipAutomation)
                text << " (clip)";
            g.setColour (juce::Colours::white);
            g.setFont (10.0f);
            g.drawFittedText (text, labelX, top, 200, rowHeight - 2, juce::Justification::centredLeft, 1);
        }
    }
    // Painted last so that the rows can't cover it. The two-pixel line straddles the boundary, one
    // pixel in the clip area and one in the automation area.
    if (divider.hovered || divider.dragging)
    {
        g.setColour (ThemePalette::instance().accent.primary.withAlpha (0.85f));
        g.fillRect (0, clipAreaHeight() - 1, w, 2);
    }
}
