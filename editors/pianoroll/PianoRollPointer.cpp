// The pointer side of PianoRollComponent beyond plain presses: the stretch
// grips beside a selection, double-clicks, edge auto-scroll while dragging and
// the mouse cursor that tells what a press would do.
#include "editors/PianoRollComponent.h"

#include "resources/BinaryData.h"
#include "theme/SharedColours.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
// Turns pointer positions into stretch drags, scroll steps, cursors and double-click edits. A
// stretch starts in beginStretch, which fixes the opposite edge and snapshots the selected notes;
// each dragStretch then derives a ratio and rewrites the notes from that snapshot, so moves never
// add up rounding. Grip painting and hit testing share stretchGripBounds, so what is drawn is what
// can be grabbed. Cursor and double-click both rely on hitTestNote and the same preferences.
PianoRollInteractionSettings PianoRollComponent::interactionPrefs() const
{
    // The callback is optional, and it is asked on each call, so nothing is cached here.
    if (engine.getInteractionSettings)
        return engine.getInteractionSettings();
    return pianoRollDefaultInteraction();
}

// Either preference is enough, a click or a drag on empty space that draws. updateMouseCursor
// compares the result with the command key using !=, so holding the key reverses the answer.
bool PianoRollComponent::barePressDraws() const
{
    const auto prefs = interactionPrefs();
    return prefs.bareClickEmpty == 0 || prefs.dragEmpty == 1;
}

//==============================================================================
juce::Rectangle<int> PianoRollComponent::stretchGripBounds (int grip) const
{
    double start = 0.0, end = 0.0;
    // Grip 1 sits before the selection's start and grip 2 after its end. An empty rectangle means
    // there is no grip, and callers must test for it.
    if ((grip != 1 && grip != 2) || ! getSelectionSpan (start, end))
        return {};
    // The starting values are reversed on purpose, so the first note sets both limits.
    int highest = 0, lowest = 127;
    for (const int i : validSelection())
    {
        highest = std::max (highest, notes[(size_t) i].pitch);
        lowest = std::min (lowest, notes[(size_t) i].pitch);
    }
    // Centres the 20 px grip between the top and bottom selected rows: edges at 100 and 180 give
    // 140 - 10 = 130.
    const int y = (rowTop (highest) + rowBottom (lowest)) / 2 - 10;
    // 30 to 50 pixels beside the selection's first start or last end.
    const int x = grip == 1 ? (int) (pixelsPerBeat() * start) + 10 : (int) (pixelsPerBeat() * end) + 90;
    // A start grip with no room is dropped: a selection starting 40 px into the roll gives x = 50
    // and no grip, one at 50 px gives 60 and shows it.
    if (x <= 59)
        return {};
    return {x, y, 20, 20};
}

int PianoRollComponent::hitTestStretchGrip (juce::Point<float> p) const
{
    if (p.x < (float) keyboardWidth)
        return 0;
    // The end grip is tried first and wins where both overlap; each accepts 3 px around its drawn
    // bounds.
    for (const int grip : {2, 1})
        if (const auto bounds = stretchGripBounds (grip); ! bounds.isEmpty() && bounds.expanded (3).toFloat().contains (p))
            return grip;
    return 0;
}

void PianoRollComponent::stretchSnapshotAbout (double anchor, double ratio)
{
    // Written as a negation so that NaN is refused along with zero and negative ratios.
    if (! (ratio > 0.0))
        return;
    const double minLen = minDragLength();
    for (const auto& [i, s] : snapshot)
    {
        // The snapshot is keyed by note index, so an index the note list no longer holds is
        // skipped.
        if (i < 0 || i >= (int) notes.size())
            continue;
        auto& n = notes[(size_t) i];
        // With the anchor at 4 and a ratio of 1.5, a note from 6 to 8 becomes 7 to 10. Starts stop
        // at beat 0, and a note squeezed below the minimum length is extended from its new start.
        n.start = std::max ((s.start - anchor) * ratio + anchor, 0.0);
        const double end = (s.end - anchor) * ratio + anchor;
        n.end = end - n.start < minLen ? n.start + minLen : end;
    }
}

void PianoRollComponent::beginStretch (int grip, const juce::MouseEvent& e)
{
    double start = 0.0, end = 0.0;
    // Without a selection span nothing is touched, so the previous drag mode stays as it was.
    if (! getSelectionSpan (start, end))
        return;
    gestureLabel = "Stretch Notes";
    dragMode = stretchDrag;
    activeGrip = grip;
    // The grabbed edge moves and the opposite one becomes the fixed anchor.
    stretchGrabbed = grip == 2 ? end : start;
    stretchAnchor = grip == 2 ? start : end;
    stretchRatio = 1.0;
    downPos = e.position;
    snapshot.clear();
    for (const int i : validSelection())
        snapshot[i] = {notes[(size_t) i].start, notes[(size_t) i].end, notes[(size_t) i].pitch};
    clickPending = dragMoved = false;
    multiAnchor = -1;
    repaint();
}

void PianoRollComponent::dragStretch (const juce::MouseEvent& e, bool moved)
{
    dragMoved = dragMoved || moved;
    commitGestureLabel();
    // The pointer's travel is added to the grabbed edge before snapping, so the edge lands on the
    // grid wherever in the grip the press fell.
    const double o = snapBeat ((e.position.x - downPos.x) / pixelsPerBeat() + stretchGrabbed);
    const double span = std::abs (stretchGrabbed - stretchAnchor);
    // A selection without length would divide by zero below.
    if (span <= 0.0)
        return;
    const double m = std::max (minDragLength(), 0.0001);
    // With the anchor at 4 and the end grabbed at 8, dragging to 10 gives 6 / 4 = 1.5. The minimum
    // distance stops the edge from crossing the anchor, and a start grip also stops at beat 0.
    stretchRatio = activeGrip == 2 ? (std::max (stretchAnchor + m, o) - stretchAnchor) / span
                                   : (stretchAnchor - std::max (std::min (stretchAnchor - m, o), 0.0)) / span;
    stretchSnapshotAbout (stretchAnchor, stretchRatio);
}

void PianoRollComponent::paintStretchGrips (juce::Graphics& g, int clipLeft, int clipRight)
{
    if (! stretchGripImageLoaded)
    {
        // Tried once per component, found or not.
        stretchGripImageLoaded = true;
        stretchGripImage = juce::ImageCache::getFromMemory (BinaryData::pianoroll_stretch_png,
                                                            BinaryData::pianoroll_stretch_pngSize);
    }
    for (const int grip : {1, 2})
    {
        const auto r = stretchGripBounds (grip);
        // Compared with the plain bounds, not the backing drawn 2 px wider.
        if (r.isEmpty() || r.getRight() < clipLeft || r.getX() > clipRight)
            continue;
        const bool active = dragMode == stretchDrag && activeGrip == grip;
        g.setColour (juce::Colours::black.withAlpha (active ? 0.55f : 0.38f));
        g.fillRoundedRectangle (r.expanded (2).toFloat(), 3.0f);
        g.setColour (pianoRollSelectionColour.withAlpha (active ? 1.0f : 0.8f));
        // The final true uses the image's alpha as a mask for the current colour, so the grip
        // takes the selection tint. Without an image a plain rounded block stands in.
        if (stretchGripImage.isValid())
            g.drawImageWithin (stretchGripImage, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                               juce::RectanglePlacement::centred, true);
        else
            g.fillRoundedRectangle (r.reduced (4).toFloat(), 2.0f);
        if (active)
        {
            // The ratio label sits on the outer side of the active grip, left of the start or
            // right of the end, and is held below the component's top.
            const juce::Rectangle<float> box (grip == 1 ? (float) r.getX() - 50.0f : (float) r.getRight() + 4.0f,
                                              (float) std::max (r.getY() - 18, 0), 46.0f, 14.0f);
            g.setColour (juce::Colours::black.withAlpha (0.72f));
            g.fillRoundedRectangle (box, 3.0f);
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (11.0f));
            g.drawText ("x" + juce::String (stretchRatio, 2), box, juce::Justification::centred, false);
        }
    }
}

//==============================================================================
void PianoRollComponent::autoScrollForDrag (const juce::MouseEvent& e)
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    auto* viewed = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    if (viewed == nullptr)
        return;
    // The visible area is given in the viewed component's coordinates and must be converted before
    // it can be compared with the pointer.
    const auto view = getLocalArea (viewed, viewport->getViewArea());
    if (view.getWidth() <= 0 || view.getHeight() <= 0)
        return;
    // Faster the deeper the pointer is in the zone along the edge.
    auto step = [] (float pointer, float low, float high, float zone)
    {
        auto speed = [zone] (float depth)
        {
            // The speed rises to 16 px a step: in a 28 px zone a depth of 14 gives 8 and a depth
            // of 3 rounds to 2. Depths beyond the zone are clamped, so leaving the view scrolls no
            // faster.
            const int r = juce::roundToInt (juce::jlimit (0.0f, zone, depth) * 16.0f / zone);
            return r < 3 ? 2 : r;
        };
        if (pointer < low + zone)
            return -speed (zone + low - pointer);
        if (pointer > high - zone)
            return speed (pointer + zone - high);
        return 0;
    };
    const auto p = e.getEventRelativeTo (this).position;
    // A twelfth of the view within limits: 240 px wide gives a 20 px zone, 600 px gives the
    // maximum of 28.
    const float zoneX = juce::jlimit (8.0f, 28.0f, (float) view.getWidth() / 12.0f);
    const float zoneY = juce::jlimit (6.0f, 24.0f, (float) view.getHeight() / 12.0f);
    // The left zone begins after the keyboard strip, which covers that part of the view.
    const int dx = step (p.x, (float) view.getX() + (float) keyboardWidth, (float) view.getRight(), zoneX);
    const int dy = step (p.y, (float) view.getY(), (float) view.getBottom(), zoneY);
    if (dx == 0 && dy == 0)
    {
        // An interval of zero stops the repeated drag events once the pointer leaves the zones.
        beginDragAutoRepeat (0);
        return;
    }
    const auto current = viewport->getViewPosition();
    const juce::Point<int> next (juce::jlimit (0, std::max (viewed->getWidth() - view.getWidth(), 0), current.x + dx),
                                 juce::jlimit (0, std::max (viewed->getHeight() - view.getHeight(), 0), current.y + dy));
    // At the end of the scroll range the clamped position equals the current one, and the repeat
    // stops as well.
    if (next != current)
    {
        viewport->setViewPosition (next);
        beginDragAutoRepeat (30); // keeps scrolling while the pointer rests in the zone
    }
    else
        beginDragAutoRepeat (0);
}

//==============================================================================
void PianoRollComponent::updateMouseCursor (juce::Point<float> p)
{
    auto cursor = juce::MouseCursor::NormalCursor;
    const bool onRoll = p.x >= (float) keyboardWidth;
    if (locked())
        cursor = juce::MouseCursor::NormalCursor;
    else if (tool == knifeTool)
        cursor = onRoll ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor;
    else if (tool == eraseTool || tool == muteTool)
        cursor = onRoll && hitTestNote (p).index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
    else if (onRoll)
    {
        const auto hit = hitTestNote (p);
        // Grips are tested along with note edges (a non-zero part) before note bodies, so a grip
        // lying over a note shows the resize cursor.
        if (hitTestStretchGrip (p) != 0 || (hit.index >= 0 && hit.part != 0))
            cursor = juce::MouseCursor::LeftRightResizeCursor;
        else if (hit.index >= 0)
            cursor = juce::MouseCursor::DraggingHandCursor;
        else if (juce::ModifierKeys::getCurrentModifiers().isCommandDown() != barePressDraws())
            cursor = juce::MouseCursor::CrosshairCursor;
    }
    setMouseCursor (cursor);
}

// Does nothing during a drag, so the drag's cursor stays. The callback carries no position, so the
// pointer is read from the component.
void PianoRollComponent::modifierKeysChanged (const juce::ModifierKeys&)
{
    // Ctrl turns what a bare press does around: the cursor shows it at once.
    if (dragMode == noDrag && isMouseOver (false))
        updateMouseCursor (getMouseXYRelative().toFloat());
}

//==============================================================================
void PianoRollComponent::doubleClickAt (const juce::MouseEvent& e)
{
    // The strip follows the scroll position: with the view scrolled by 300, a press at x 320 is 20
    // px into the strip and not on a note.
    const float inStrip = e.position.x - (float) scrollX();
    if (locked() || (inStrip >= 0.0f && inStrip < (float) keyboardWidth) || (canEditContent && ! canEditContent (contentId))
        || tool == knifeTool || tool == eraseTool || tool == muteTool || e.mods.isPopupMenu())
        return;
    const auto prefs = interactionPrefs();
    const auto hit = hitTestNote (e.position);
    if (hit.index < 0)
    {
        // With "draw" the first click has already drawn.
        if (tool != multiTool || prefs.bareClickEmpty == 0)
            return;
        // Drops the band or drawing that the presses had begun, so it cannot act alongside the
        // note added below.
        dragMode = noDrag;
        bandRect = {};
        clickDrawsPending = dragDrawsPending = false;
        if (prefs.doubleClickEmpty == 0)
        {
            addNoteAt (e.position);
        }
        else if (prefs.doubleClickEmpty == 1)
            addNoteAndDragLength (e.position);
        repaint();
        return;
    }
    if (tool == multiTool && hit.index == justCreatedNote)
    {
        // The first click made this note, so the double-click belongs to its creation and must not
        // open or delete it. Clearing the index lets a later double-click count as one on an
        // ordinary note.
        justCreatedNote = -1;
        if (prefs.doubleClickEmpty == 1)
        {
            // The second press of the double-click drags the new note's length.
            dragMode = newNoteDrag;
            // Sets up the length drag by hand, as no ordinary press does it here: the original
            // start and end plus a snapshot are what the drag starts from.
            anchorNote = hit.index;
            anchorEdge = 0;
            downPos = e.position;
            anchorStart = notes[(size_t) hit.index].start;
            anchorEnd = notes[(size_t) hit.index].end;
            takeSnapshotOfSelection (hit.index);
            gestureLabel = "Resize Note";
            ctrlDuplicate = false;
            clickPending = dragMoved = false;
            multiAnchor = -1;
        }
        repaint();
        return;
    }
    // A handler that returns true takes over the double-click, and neither the preference nor the
    // resets below apply.
    if (onNoteDoubleClicked && onNoteDoubleClicked (hit.index))
        return;
    if (prefs.doubleClickNote == 0)
        showNoteProperties (notes[(size_t) hit.index]);
    else if (prefs.doubleClickNote == 1)
    {
        stopClickPreview();
        // Notes whether a transaction was already open before the deletion. Only one opened by
        // this deletion is closed here, and the exchange clears the flag as it reads it; an
        // earlier one is left open.
        const bool ownTransaction = ! eraseTransaction;
        deleteNoteAt (hit.index);
        if (ownTransaction && std::exchange (eraseTransaction, false) && onEndUndoTransaction)
            onEndUndoTransaction();
    }
    // After a deletion the kept indexes may point at other notes, so anchor and snapshot are
    // cleared together with the drag state.
    dragMode = noDrag;
    clickPending = dragMoved = false;
    multiAnchor = -1;
    anchorNote = -1;
    snapshot.clear();
    repaint();
}
} // namespace Virodad
