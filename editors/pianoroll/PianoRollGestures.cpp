// The mouse side of PianoRollComponent: the five tools, the keyboard strip,
// the rubber band, moving, duplicating, resizing, the knife, erasing and mute
// painting. Note positions follow the pointer snapped to the grid; a release
// reports the edit once, with the gesture's label.
#include "editors/PianoRollComponent.h"
#include "editors/pianoroll/harmony/ChordStamps.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Each pointer gesture runs from press(), which picks dragMode from the tool, the modifier keys
// and what lies under the pointer, through mouseDrag(), which edits the notes in place, to
// mouseUp(), which reports the result and resets the gesture state. Moves and resizes are worked
// out from the values stored at the press, in snapshot for a selection or in the anchor fields for
// a single note, so rounding never piles up. Notes are known by their index, so code that removes
// or splits notes must also repair or clear the selection. Undo transactions opened by erasing,
// muting or adding stay open until mouseUp() or cancelGesture() closes them.
bool isBlackKey (int pitch) noexcept
{
    const int pc = pitch % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// A gesture counts as a drag only beyond 3 pixels from the press; at 3 or less it is still a
// click. The distance can shrink again when the pointer comes back, so callers latch the result in
// dragMoved.
bool pointerMoved (const juce::MouseEvent& e) noexcept
{
    return e.getDistanceFromDragStart() > 3;
}
} // namespace

// A listener in onPreviewNote takes the note over completely; the engine is used only when no
// listener is set, and each engine callback is tested because it may be absent.
void PianoRollComponent::preview (int pitch, int velocity, bool on)
{
    if (onPreviewNote)
        onPreviewNote (pitch, velocity, on);
    else if (on && engine.previewNoteOn)
        engine.previewNoteOn (pitch, velocity);
    else if (!on && engine.previewNoteOff)
        engine.previewNoteOff (pitch);
}

// Sounds a note for a fixed time, held to between 50 and 2000 ms, and stays silent during
// playback. Each call has its own timer and no generation check, so the notes of a stamped chord
// can sound together and end independently.
void PianoRollComponent::playNotePreview (int pitch, int velocity, int durationMs)
{
    if (engine.isPlaying && engine.isPlaying())
        return;
    // The note ends on the road it started on: a listener's note is never ended in the engine.
    const bool toListener = onPreviewNote != nullptr;
    preview (pitch, velocity, true);
    // The component may be deleted before the timer fires; the safe pointer then reads as null and
    // the callback does nothing.
    juce::Component::SafePointer<PianoRollComponent> safe (this);
    juce::Timer::callAfterDelay (juce::jlimit (50, 2000, durationMs), [safe, pitch, toListener] {
        if (safe == nullptr)
            return;
        if (toListener && safe->onPreviewNote)
            safe->onPreviewNote (pitch, 0, false);
        else if (!toListener && safe->engine.previewNoteOff)
            safe->engine.previewNoteOff (pitch);
    });
}

// Sounds the pressed note, or the whole selection when the pressed note belongs to one of two to
// four notes. The pitches are remembered so that stopClickPreview() can end exactly what was
// started, even if the notes have moved by then.
void PianoRollComponent::playClickPreview (int noteIndex)
{
    if (noteIndex < 0 || noteIndex >= (int)notes.size() || (engine.isPlaying && engine.isPlaying()))
        return;
    stopClickPreview();
    std::vector<int> chosen{noteIndex};
    if (selected.size() >= 2 && isSelected (noteIndex))
    {
        // A large selection would sound as a cluster: a press in it stays silent.
        if (selected.size() > 4)
            return;
        chosen.assign (selected.begin(), selected.end());
    }
    for (const int i : chosen)
    {
        if (i < 0 || i >= (int)notes.size())
            continue;
        clickPreviewPitches.push_back (notes[(size_t)i].pitch);
        preview (notes[(size_t)i].pitch, notes[(size_t)i].velocity, true);
    }
    // The release normally ends the sound; this timer caps a long hold at five seconds.
    stopPreviewAfter (5000, &PianoRollComponent::clickPreviewGeneration, &PianoRollComponent::stopClickPreview);
}

void PianoRollComponent::stopClickPreview()
{
    // The list is emptied in the same step as it is read, so a second stop, for example from the
    // timer after the release, sends nothing.
    for (const int pitch : std::exchange (clickPreviewPitches, {}))
        preview (pitch, 0, false);
}

// Plays one short note at a time while a drag changes pitch: the previous one is ended before the
// new pitch is stored, since dragPreviewPitch holds only one.
void PianoRollComponent::playDragPreview (int pitch, int velocity)
{
    if (engine.isPlaying && engine.isPlaying())
        return;
    stopDragPreview();
    dragPreviewPitch = pitch;
    preview (pitch, velocity, true);
    stopPreviewAfter (150, &PianoRollComponent::dragPreviewGeneration, &PianoRollComponent::stopDragPreview);
}

// Runs the stop method after the delay unless a newer preview of the same kind has begun. Each
// call raises the counter and keeps its own value: if previews start at 0 and 100 ms with a 150 ms
// delay, the timer at 150 holds 1 while the counter is 2 and does nothing, and the one at 250
// stops the sound.
void PianoRollComponent::stopPreviewAfter (int delayMs, int PianoRollComponent::*generation,
                                           void (PianoRollComponent::*stop)())
{
    const int mine = ++(this->*generation);
    juce::Component::SafePointer<PianoRollComponent> safe (this);
    juce::Timer::callAfterDelay (delayMs, [safe, mine, generation, stop] {
        if (safe != nullptr && safe.getComponent()->*generation == mine)
            (safe.getComponent()->*stop)();
    });
}

void PianoRollComponent::stopDragPreview()
{
    if (const int pitch = std::exchange (dragPreviewPitch, -1); pitch >= 0)
        preview (pitch, 0, false);
}

// Makes the sounding key follow the pointer, so a drag along the strip plays one key after
// another. A key of -1 means no key and just ends the current one.
void PianoRollComponent::updateKeyboardPreview (juce::Point<float> p)
{
    int key = pitchForY (p.y);
    // The strip stays at the left of the visible area, so its position is measured from the scroll
    // offset. On a black key's row, the part to the right of blackKeyWidth belongs to no key.
    const float inStrip = p.x - (float)scrollX();
    if (key < 0 || key > 127 || inStrip < 0.0f || inStrip >= (float)keyboardWidth ||
        (isBlackKey (key) && inStrip >= (float)blackKeyWidth))
        key = -1;
    if (key == previewKey)
        return;
    stopKeyPreview();
    if (key >= 0)
    {
        previewKey = key;
        preview (key, 100, true);
        setKeyActive (key, true);
    }
}

void PianoRollComponent::stopKeyPreview()
{
    if (previewKey < 0)
        return;
    preview (previewKey, 0, false);
    setKeyActive (previewKey, false);
    previewKey = -1;
}

// Abandons the current gesture: sounds end, dragged notes go back to their stored places, an open
// transaction is closed, and the state returns to what press() expects. It does nothing harmful
// when no gesture is running.
void PianoRollComponent::cancelGesture()
{
    stopClickPreview();
    stopDragPreview();
    stopKeyPreview();
    // A drag in progress is undone here: the owner still has the notes as they were.
    if (dragMode == moveDrag || dragMode == resizeDrag || dragMode == newNoteDrag || dragMode == stretchDrag)
    {
        for (const auto& [i, s] : snapshot)
            if (i >= 0 && i < (int)notes.size())
            {
                notes[(size_t)i].start = s.start;
                notes[(size_t)i].end = s.end;
                notes[(size_t)i].pitch = s.pitch;
            }
        // A drag of a single note has no snapshot entry, so its place comes from the anchor
        // fields. The pitch is put back only after a move, because resizing and drawing do not set
        // anchorPitch.
        if (anchorNote >= 0 && anchorNote < (int)notes.size() && snapshot.count (anchorNote) == 0)
        {
            auto& n = notes[(size_t)anchorNote];
            n.start = anchorStart;
            n.end = anchorEnd;
            if (dragMode == moveDrag)
                n.pitch = anchorPitch;
        }
    }
    gestureLabel = {};
    // The single | is deliberate in effect: all three flags are cleared whatever the first one
    // holds, whereas || would stop at the first true one and leave the others set.
    if (std::exchange (eraseTransaction, false) | std::exchange (muteTransaction, false) |
        std::exchange (addTransaction, false))
        if (onEndUndoTransaction)
            onEndUndoTransaction();
    dragMode = noDrag;
    snapshot.clear();
    bandRect = {};
    clickPending = dragMoved = clickDrawsPending = dragDrawsPending = ctrlDuplicate = false;
    anchorNote = -1;
    anchorEdge = activeGrip = 0;
    stretchRatio = 1.0;
    justCreatedNote = multiAnchor = -1;
    repaint();
}

// Hands the label over at the first drag step. gestureLabel is empty afterwards, so the later
// steps of the same drag change nothing, and a label committed earlier, such as the one for
// duplicating, is kept.
void PianoRollComponent::commitGestureLabel()
{
    if (gestureLabel.isNotEmpty())
        pendingUndoLabel = std::exchange (gestureLabel, {});
}

// Stores the places of all selected notes when the pressed note is part of a selection of two or
// more. Otherwise the snapshot stays empty, which tells the drag code to work on anchorNote alone.
void PianoRollComponent::takeSnapshotOfSelection (int pressed)
{
    snapshot.clear();
    if (selected.size() < 2 || !isSelected (pressed))
        return;
    for (const int i : selected)
        snapshot[i] = {notes[(size_t)i].start, notes[(size_t)i].end, notes[(size_t)i].pitch};
}

// Prepares a move but changes no note yet: without a drag past the threshold, mouseUp() treats it
// as a click that selects. The index must be valid.
void PianoRollComponent::beginNoteMove (int index, const juce::MouseEvent& e)
{
    const auto& n = notes[(size_t)index];
    // The next drawn note takes its velocity and length from the note last pressed here.
    lastVelocity = n.velocity;
    lastLength = n.duration();
    gestureLabel = "Move Note";
    dragMode = moveDrag;
    anchorNote = index;
    downPos = e.position;
    anchorStart = n.start;
    anchorEnd = n.end;
    anchorPitch = n.pitch;
    clickPending = true;
    dragMoved = false;
    multiAnchor = index;
    lastDragPreviewPitch = -1;
    playClickPreview (index);
    takeSnapshotOfSelection (index);
}

// An edge of 1 drags the start of the note; other values drag its end. The index must be valid, as
// the note is read without a check.
void PianoRollComponent::beginNoteResize (int index, int edge, const juce::MouseEvent& e)
{
    gestureLabel = "Resize Note";
    dragMode = resizeDrag;
    anchorEdge = edge;
    anchorNote = index;
    downPos = e.position;
    anchorStart = notes[(size_t)index].start;
    anchorEnd = notes[(size_t)index].end;
    clickPending = dragMoved = false;
    multiAnchor = -1;
    takeSnapshotOfSelection (index);
}

void PianoRollComponent::beginRubberBand (const juce::MouseEvent& e)
{
    // Saved before the selection is cleared, because the band adds to or subtracts from it, a
    // click that draws restores it, and the release compares against it to see whether anything
    // changed.
    bandStartSelection = selected;
    // Mode 0 replaces the selection, 1 adds to it (Shift) and 2 takes away from it (Alt); Shift
    // wins when both are held.
    bandMode = e.mods.isShiftDown() ? 1 : (e.mods.isAltDown() ? 2 : 0);
    if (bandMode == 0)
        selected.clear();
    dragMode = bandDrag;
    downPos = e.position;
    bandRect = {e.position.x, e.position.y, 0.0f, 0.0f};
    clickPending = dragMoved = false;
    multiAnchor = -1;
    repaint();
}

// Adds a note, or a chord if a stamp is chosen, at the snapped beat, no earlier than beat 0. The
// length is that of the last pressed note, or 2 beats while none is known.
void PianoRollComponent::addNoteAt (juce::Point<float> p)
{
    const int root = juce::jlimit (0, 127, pitchForY (p.y));
    const double start = std::max (snapBeat (beatForX (p.x)), 0.0);
    const double length = lastLength > 0.0 ? lastLength : 2.0;
    const auto context = Harmony::harmonyContextAt (harmony, Harmony::localToTimelineBeat (start, shownOrigin(),
                                                                                          geometry.offsetBeats),
                                                    keyRoot, projectScaleType, Harmony::GuideMode::Both);
    // One click is one step, unless a gesture already holds its transaction open.
    const bool opened = beginEditTransaction ("Add note");
    // New notes are appended, so the old count is the index of the first new one, which is where
    // the previews below start.
    const auto first = notes.size();
    addNotesAt (root, Harmony::stampIntervalsAt (chordStampType, root, context), start, length);
    refreshAfterNotesEdited();
    notifySelectionChanged();
    if (opened && onEndUndoTransaction)
        onEndUndoTransaction();
    for (auto i = first; i < notes.size(); ++i)
        playNotePreview (notes[i].pitch, notes[i].velocity, 150);
}

// Appends one note per interval and makes them the whole selection. Pitches are held to 0-127, so
// a base of 125 with an interval of 7 gives 127 rather than 132. Reporting the edit is left to the
// caller.
void PianoRollComponent::addNotesAt (int basePitch, const std::vector<int>& intervals, double start, double length)
{
    pendingUndoLabel = "Add Note";
    selected.clear();
    for (const int interval : intervals)
    {
        PianoRollNote n;
        n.pitch = juce::jlimit (0, 127, basePitch + interval);
        n.start = start;
        n.end = start + length;
        n.velocity = lastVelocity;
        notes.push_back (n);
        selected.insert ((int)notes.size() - 1);
    }
}

// Draws a note at once and lets the rest of the drag set its length. The transaction is opened
// before addNoteAt(), so that adding and lengthening form a single undo step; mouseUp() or
// cancelGesture() closes it.
void PianoRollComponent::addNoteAndDragLength (juce::Point<float> p)
{
    if (onBeginUndoTransaction)
        onBeginUndoTransaction ("Add note");
    addTransaction = true;
    addNoteAt (p);
    dragMode = newNoteDrag;
    anchorNote = (int)notes.size() - 1;
    downPos = p;
    anchorStart = notes.back().start;
    anchorEnd = notes.back().end;
    snapshot.clear();
    // Left empty because the release supplies its own label for a note whose length was dragged.
    gestureLabel = {};
    clickPending = dragMoved = false;
    multiAnchor = -1;
}

// Removes one note of an erasing drag. The first removal opens the transaction and the later ones
// join it, so one sweep is one undo step. An index of -1, from a pointer over empty space, is
// ignored.
void PianoRollComponent::deleteNoteAt (int index)
{
    if (index < 0 || index >= (int)notes.size())
        return;
    if (!eraseTransaction)
    {
        if (onBeginUndoTransaction)
            onBeginUndoTransaction ("Delete Note");
        eraseTransaction = true;
    }
    pendingUndoLabel = "Delete Note";
    // Set here as well because a right-button press comes straight to this method with any tool,
    // and the drag that follows must go on erasing.
    dragMode = eraseDrag;
    removeNoteAt (index);
    refreshAfterNotesEdited();
    notifySelectionChanged();
}

void PianoRollComponent::removeNoteAt (int index)
{
    if (index < 0 || index >= (int)notes.size())
        return;
    notes.erase (notes.begin() + index);
    // Indices above the removed note move down by one: removing 3 from a selection of 2, 3 and 5
    // leaves 2 and 4. The snapshot and the hovered note would hold stale indices too, so both are
    // reset.
    std::set<int> kept;
    for (const int i : selected)
        if (i != index)
            kept.insert (i > index ? i - 1 : i);
    selected = std::move (kept);
    snapshot.clear();
    hoveredNote = -1;
}

// Sets a note to muteTarget, which was fixed at the press, rather than toggling it. Passing over
// the same note again therefore changes nothing, and a transaction opens only when a first note
// really changes.
void PianoRollComponent::applyMuteGestureTo (int index)
{
    if (index < 0 || index >= (int)notes.size() || notes[(size_t)index].muted == muteTarget)
        return;
    const juce::String label = muteTarget ? "Mute notes" : "Unmute notes";
    if (!muteTransaction)
    {
        if (onBeginUndoTransaction)
            onBeginUndoTransaction (label);
        muteTransaction = true;
    }
    pendingUndoLabel = label;
    notes[(size_t)index].muted = muteTarget;
    refreshAfterNotesEdited();
}

void PianoRollComponent::mouseMove (const juce::MouseEvent& e)
{
    setHoveredNote (hitTestNote (e.position).index);
    const float inStrip = e.position.x - (float) scrollX();
    setHoveredKeyRow (inStrip >= 0.0f && inStrip < (float) keyboardWidth
                          ? juce::jlimit (0, 127, pitchForY (e.position.y)) : -1);
    updateMouseCursor (e.position);
}

// Takes -1 for no row. Both the row that loses the light and the row that gains it are repainted.
void PianoRollComponent::setHoveredKeyRow (int pitch)
{
    if (pitch == hoveredKeyRow)
        return;
    // Only the rows that change light need painting again.
    for (const int p : {hoveredKeyRow, pitch})
        if (p >= 0)
            repaint (0, rowTop (p), getWidth(), std::max (rowBottom (p) - rowTop (p), 1));
    hoveredKeyRow = pitch;
}

void PianoRollComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setHoveredNote (-1);
    setHoveredKeyRow (-1);
    stopKeyPreview();
    clickPending = dragMoved = false;
    multiAnchor = -1;
}

void PianoRollComponent::mouseDown (const juce::MouseEvent& e)
{
    // The second press of a double-click is handled as an ordinary press first; doubleClickAt()
    // then works on the state it left.
    press (e);
    if (e.getNumberOfClicks() >= 2)
        doubleClickAt (e);
}

// Decides what the gesture will be. The order of the tests is the priority: keyboard strip,
// phoneme boundary, right button, stretch grip, tool, note under the pointer, then empty space.
void PianoRollComponent::press (const juce::MouseEvent& e)
{
    ctrlDuplicate = false;
    // Comes before the lock test, so the keys can still be played while editing is locked.
    if (e.position.x - (float)scrollX() < (float)keyboardWidth && e.position.x >= (float)scrollX())
    {
        updateKeyboardPreview (e.position);
        clickPending = dragMoved = false;
        multiAnchor = -1;
        return;
    }
    if (locked())
        return;
    if ((tool == pencilTool || tool == multiTool) && !e.mods.isRightButtonDown() && beginPhonemeDrag (e))
        return;
    if (canEditContent && !canEditContent (contentId))
        return;
    const auto hit = hitTestNote (e.position);
    // A right press on empty space only clears the selection, yet dragging on from there erases,
    // because mouseDrag() tests the button again.
    if (e.mods.isPopupMenu())
    {
        if (hit.index >= 0)
            deleteNoteAt (hit.index);
        else if (!selected.empty())
            deselectAll();
        return;
    }

    // Tested before the notes, so a grip that lies over a note wins; 0 means that no grip was hit.
    if (tool == pencilTool || tool == multiTool)
        if (const int grip = hitTestStretchGrip (e.position); grip != 0)
        {
            beginStretch (grip, e);
            return;
        }

    switch (tool)
    {
        case knifeTool:
            dragMode = knifeDrag;
            knifeFrom = knifeTo = e.position;
            repaint();
            return;
        case eraseTool:
            if (hit.index >= 0)
                deleteNoteAt (hit.index);
            else if (!selected.empty())
                deselectAll();
            dragMode = eraseDrag;
            return;
        case muteTool:
            if (hit.index >= 0)
            {
                // The first note decides for the whole sweep: starting on a muted note unmutes
                // everything passed over. A sweep from empty space mutes.
                muteTarget = !notes[(size_t)hit.index].muted;
                applyMuteGestureTo (hit.index);
            }
            else
            {
                muteTarget = true;
                if (!selected.empty())
                    deselectAll();
            }
            dragMode = muteDrag;
            return;
        default:
            break;
    }

    if (hit.index >= 0)
    {
        if (hit.part != 0)
            beginNoteResize (hit.index, hit.part, e);
        else
        {
            beginNoteMove (hit.index, e);
            // Only remembered here. The copies are made once the drag passes the threshold, so a
            // Ctrl click on a note duplicates nothing.
            ctrlDuplicate = e.mods.isCommandDown();
        }
        return;
    }

    if (tool == pencilTool)
    {
        if (e.mods.isCommandDown())
            beginRubberBand (e);
        else
            addNoteAndDragLength (e.position);
        return;
    }

    // Multitool on empty space, as the user's preferences say: with the
    // defaults a click draws on release and a drag selects; Ctrl turns round
    // whatever a bare press does.
    const auto prefs = interactionPrefs();
    const bool clickDraws = prefs.bareClickEmpty == 0, dragDraws = prefs.dragEmpty == 1;
    const bool draws = clickDraws || dragDraws, ctrl = e.mods.isCommandDown();
    // Click and drag want different things here, and which one it will be is unknown at the press.
    // A band is started and a pending flag notes which of the two draws instead. With Shift or Alt
    // no flag is set, so the gesture only changes the selection.
    if (clickDraws != dragDraws && !ctrl)
    {
        beginRubberBand (e);
        if (!e.mods.isShiftDown() && !e.mods.isAltDown())
            (dragDraws ? dragDrawsPending : clickDrawsPending) = true;
        return;
    }
    clickDrawsPending = dragDrawsPending = false;
    // With bareClickEmpty at 0 and dragEmpty at 1 both draw, so a bare press adds a note at once
    // and Ctrl starts a band. When neither draws, Ctrl adds the note instead.
    if (ctrl != draws)
        addNoteAndDragLength (e.position);
    else if (prefs.bareClickEmpty == 2 && !draws)
    {
        if (!selected.empty())
            deselectAll();
        dragMode = noDrag;
        bandRect = {};
        repaint();
    }
    else
        beginRubberBand (e);
}

// Moves all notes in the snapshot by one shared distance, so their spacing is kept. Everything is
// computed from the stored places, so dragging back to the start restores the notes exactly.
void PianoRollComponent::dragSelectedNotes (float dx, float dy)
{
    if (snapshot.empty())
        return;
    // The note under the pointer is the one that snaps to the grid; the others follow it and may
    // lie off the grid.
    const int followed = snapshot.count (anchorNote) != 0    ? anchorNote
                         : snapshot.count (multiAnchor) != 0 ? multiAnchor
                                                             : snapshot.begin()->first;
    const auto& f = snapshot[followed];
    // The cast drops the fraction toward zero, so the pitch stays put until a full row is crossed
    // in either direction. With rows 20 pixels high, 35 pixels down is 1 row and lowers the pitch
    // by 1.
    const int rows = (int)(dy / rowHeight());
    double delta = std::max (snapBeat (dx / pixelsPerBeat() + f.start), 0.0) - f.start;
    double earliest = f.start;
    for (const auto& [i, s] : snapshot)
        earliest = std::min (earliest, s.start);
    // Stops the whole group when its earliest note reaches beat 0. If the followed note goes from
    // 4 to 2 while another starts at 1, the distance of -2 becomes -1.
    delta = std::max (delta, -earliest);
    int previewPitch = -1;
    for (const auto& [i, s] : snapshot)
    {
        auto& n = notes[(size_t)i];
        n.start = std::max (s.start + delta, 0.0);
        n.end = s.end - s.start + n.start;
        // Each pitch is limited by itself: dragged up 4 rows, notes at 120 and 126 show 124 and
        // 127. The stored pitches bring the interval back when the drag returns.
        const int pitch = juce::jlimit (0, 127, s.pitch - rows);
        if (pitch != n.pitch && previewPitch < 0)
            previewPitch = pitch;
        n.pitch = pitch;
    }
    if (previewPitch >= 0 && previewPitch != lastDragPreviewPitch)
    {
        lastDragPreviewPitch = previewPitch;
        const int lowest = selected.empty() ? -1 : *selected.begin();
        playDragPreview (previewPitch, lowest >= 0 && lowest < (int)notes.size() ? notes[(size_t)lowest].velocity : 100);
    }
    if (onNotesDragged)
        onNotesDragged();
    repaint();
}

void PianoRollComponent::mouseDrag (const juce::MouseEvent& e)
{
    // A phoneme drag and a held piano key own the pointer until release, and both are handled
    // before the lock test.
    if (draggedPhonemeNote >= 0)
    {
        dragPhonemeBoundary (e);
        return;
    }
    if (previewKey >= 0)
    {
        updateKeyboardPreview (e.position);
        return;
    }
    if (locked())
        return;
    if (dragMode == knifeDrag)
    {
        knifeTo = e.position;
        repaint();
        return;
    }
    const bool moved = pointerMoved (e);
    if (clickPending && moved)
    {
        clickPending = false;
        dragMoved = true;
    }

    if (ctrlDuplicate && dragMoved && anchorNote >= 0)
    {
        // The copies stay where the notes were; the originals move on.
        ctrlDuplicate = false;
        gestureLabel = "Duplicate Notes";
        commitGestureLabel();
        // An empty snapshot means that only the anchor note is dragged. Its copy takes the stored
        // place, since snapping may already have nudged the note itself. Copies go to the end of
        // the list, so the indices of the originals stay valid.
        if (snapshot.empty())
        {
            auto copy = notes[(size_t)anchorNote];
            copy.start = anchorStart;
            copy.end = anchorEnd;
            copy.pitch = anchorPitch;
            notes.push_back (copy);
        }
        else
            for (const auto& [i, s] : snapshot)
            {
                auto copy = notes[(size_t)i];
                copy.start = s.start;
                copy.end = s.end;
                copy.pitch = s.pitch;
                notes.push_back (copy);
            }
    }

    const auto hit = [&] { return hitTestNote (e.position).index; };
    if (dragMode == muteDrag)
    {
        applyMuteGestureTo (hit());
        return;
    }
    if (dragMode == eraseDrag || tool == eraseTool || e.mods.isPopupMenu())
    {
        deleteNoteAt (hit());
        return;
    }
    if (clickDrawsPending && moved)
        clickDrawsPending = false;
    if (dragDrawsPending && dragMode == bandDrag && moved)
    {
        // The band was only in case this stayed a click: the drag draws.
        dragDrawsPending = false;
        bandRect = {};
        selected.clear();
        // Draws from where the press was, not from where the threshold was crossed. dragMode is
        // now newNoteDrag, so the switch below sets the length in this same event.
        addNoteAndDragLength (downPos);
    }

    const double ppb = pixelsPerBeat();
    const double minLen = minDragLength();
    switch (dragMode)
    {
        case stretchDrag:
            dragStretch (e, moved);
            break;
        case resizeDrag:
        {
            if (anchorNote < 0 || anchorNote >= (int)notes.size())
                return;
            dragMoved = dragMoved || moved;
            commitGestureLabel();
            const double d = (e.position.x - downPos.x) / ppb;
            const double base = anchorEdge == 1 ? anchorStart : anchorEnd;
            // The snapped shift of the pressed note's edge is applied to all resized notes. If
            // that end goes from 4 to 5, the shift is 1, and another note ending at 3.5 ends at
            // 4.5.
            const double k = snapBeat (base + d) - base;
            auto resizeOne = [&] (PianoRollNote& n, double s, double en)
            {
                if (anchorEdge == 1)
                {
                    // The start goes neither below 0 nor closer than minLen to the end: with a
                    // note from 2 to 3, a shift of 1.5 and a minimum of 0.25, it stops at 2.75.
                    n.start = s + k < 0.0 ? 0.0 : std::min (std::max (en - minLen, 0.0), s + k);
                    n.end = en;
                }
                else
                {
                    n.start = s;
                    // The end likewise stops at minLen after the start, so dragging it leftward
                    // past the start cannot turn the note inside out.
                    n.end = std::max (en + k, s + minLen);
                }
            };
            if (!snapshot.empty())
                for (const auto& [i, s] : snapshot)
                    resizeOne (notes[(size_t)i], s.start, s.end);
            else
                resizeOne (notes[(size_t)anchorNote], anchorStart, anchorEnd);
            break;
        }
        case moveDrag:
        {
            if (anchorNote < 0 || anchorNote >= (int)notes.size())
                return;
            commitGestureLabel();
            if (!snapshot.empty())
            {
                // This call reports the drag and repaints by itself, hence the return instead of
                // the shared ending below.
                dragSelectedNotes (e.position.x - downPos.x, e.position.y - downPos.y);
                autoScrollForDrag (e);
                return;
            }
            auto& n = notes[(size_t)anchorNote];
            const double start = std::max (snapBeat ((e.position.x - downPos.x) / ppb + anchorStart), 0.0);
            const int rows = (int)((e.position.y - downPos.y) / rowHeight());
            const int pitch = juce::jlimit (0, 127, anchorPitch - rows);
            if (pitch != n.pitch)
                playDragPreview (pitch, n.velocity);
            // The end must be set first, while n.start still holds the old value: a note from 1 to
            // 3 moved to 5 then ends at 7.
            n.end = n.end - n.start + start;
            n.start = start;
            n.pitch = pitch;
            break;
        }
        case newNoteDrag:
        {
            if (anchorNote < 0 || anchorNote >= (int)notes.size())
                return;
            dragMoved = dragMoved || moved;
            // Until the threshold is passed the note keeps the length it was given, so a plain
            // click does not shrink it.
            if (!dragMoved)
            {
                autoScrollForDrag (e);
                return;
            }
            commitGestureLabel();
            // The end follows the pointer's own beat, not its distance from the press. Left of the
            // start, the notes keep the minimum length.
            const double f = snapBeat (beatForX (e.position.x));
            // A stamped chord's notes are the selection; they all take the dragged length.
            for (auto i : selected)
                if (i >= 0 && i < (int)notes.size())
                {
                    notes[(size_t)i].start = anchorStart;
                    notes[(size_t)i].end = std::max (f, anchorStart + minLen);
                }
            break;
        }
        case bandDrag:
        {
            // Built from two opposite corners, so the band works in whichever direction it is
            // dragged.
            bandRect = juce::Rectangle<float> (downPos, e.position);
            applyRubberBand (bandRect);
            autoScrollForDrag (e);
            repaint();
            return;
        }
        default:
            return;
    }
    if (onNotesDragged)
        onNotesDragged();
    autoScrollForDrag (e);
    repaint();
}

void PianoRollComponent::applyRubberBand (juce::Rectangle<float> rect)
{
    const auto hits = notesInRect (rect);
    if (bandMode == 0)
    {
        selected = {hits.begin(), hits.end()};
        return;
    }
    // Starts again from the selection at the press on each step, so notes the band no longer
    // covers get their old state back. With 1 and 2 selected, an Alt band over 2 and 3 leaves 1.
    auto result = bandStartSelection;
    if (bandMode == 1)
        result.insert (hits.begin(), hits.end());
    else
        for (const int i : hits)
            result.erase (i);
    selectOnly (std::move (result));
}

// Gives one entry per note, in the order of the list: the beat to cut at, or -1 for no cut.
std::vector<double> PianoRollComponent::computeKnifeCuts() const
{
    const auto [from, to] = getKnifeLine();
    std::vector<double> cuts (notes.size(), -1.0);
    const bool click = std::abs (to.x - from.x) < 3.0f && std::abs (to.y - from.y) < 3.0f;
    // A line less than one pixel high crosses no row and is dropped, which also keeps the division
    // below away from zero.
    if (pixelsPerBeat() <= 0.0 || (!click && std::abs (to.y - from.y) < 1.0f))
        return cuts;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& n = notes[i];
        const float top = (float)rowTop (n.pitch), bottom = (float)rowBottom (n.pitch);
        float x = -1.0f;
        if (click)
        {
            if (from.y >= top && from.y <= bottom)
                x = from.x;
        }
        else
        {
            const float c = (top + bottom) * 0.5f;
            // The cut lies where the line meets the middle of the note's row. A line from (100, 0)
            // to (200, 100) meets a row centred at y 30 at x 130.
            if (c >= std::min (from.y, to.y) && c <= std::max (from.y, to.y))
                x = (c - from.y) / (to.y - from.y) * (to.x - from.x) + from.x;
        }
        if (x < 0.0f)
            continue;
        const double cut = snapBeat (beatForX (x));
        // The snapped beat must fall inside the note with a small margin, so neither half can have
        // zero length.
        if (n.start + 0.0001 < cut && cut < n.end - 0.0001)
            cuts[i] = cut;
    }
    return cuts;
}

// Cuts at the beats from computeKnifeCuts(), which must belong to the current list, as they are
// matched by index. A note from 2 to 6 cut at 4 becomes 2 to 4 and 4 to 6. Later notes shift
// along, so the selection is dropped.
void PianoRollComponent::sliceNotes (const std::vector<double>& cuts)
{
    pendingUndoLabel = "Slice notes";
    selected.clear();
    // Each cut note becomes its two halves in its place.
    PianoRollNoteList sliced;
    sliced.reserve (notes.size() + cuts.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        sliced.push_back (notes[i]);
        if (i < cuts.size() && cuts[i] > 0.0)
        {
            auto right = notes[i];
            right.start = cuts[i];
            // Must come before the right half is added, while back() is still the left half.
            sliced.back().end = cuts[i];
            sliced.push_back (right);
        }
    }
    notes = std::move (sliced);
}

void PianoRollComponent::applyKnifeCut()
{
    const auto cuts = computeKnifeCuts();
    // Leaving before a transaction opens means that a stroke that cuts nothing adds no undo step.
    if (std::none_of (cuts.begin(), cuts.end(), [] (double c) { return c > 0.0; }))
        return;

    const bool ownTransaction = !eraseTransaction && !muteTransaction && !addTransaction;
    if (ownTransaction && onBeginUndoTransaction)
        onBeginUndoTransaction ("Slice notes");
    sliceNotes (cuts);
    refreshAfterNotesEdited();
    notifySelectionChanged();
    if (ownTransaction && onEndUndoTransaction)
        onEndUndoTransaction();
}

// Ends the gesture: it reports a finished edit, settles the selection, and clears the state before
// closing the transaction.
void PianoRollComponent::mouseUp (const juce::MouseEvent& e)
{
    if (draggedPhonemeNote >= 0)
    {
        endPhonemeDrag();
        return;
    }
    if (previewKey >= 0)
    {
        stopKeyPreview();
        return;
    }
    if (locked())
    {
        // Nothing is edited while locked; a gesture the lock cut short has ended already.
        gestureLabel = {};
        stopClickPreview();
        stopDragPreview();
        justCreatedNote = -1;
        return;
    }
    const int mode = dragMode;
    if (mode == knifeDrag)
    {
        knifeTo = e.position;
        dragMode = noDrag;
        applyKnifeCut();
        repaint();
        return;
    }
    stopClickPreview();
    stopDragPreview();
    justCreatedNote = -1;
    // An interval of 0 turns off JUCE's repeated drag events.
    beginDragAutoRepeat (0);

    // The band had cleared the selection, so the earlier one is put back before the note is added.
    if (mode == bandDrag && clickDrawsPending && !dragMoved && !pointerMoved (e))
    {
        // A click on empty space with the multitool draws a note.
        clickDrawsPending = false;
        selected = bandStartSelection;
        bandRect = {};
        dragMode = noDrag;
        const auto before = notes.size();
        addNoteAt (downPos);
        if (notes.size() > before)
            justCreatedNote = (int) before; // a double-click that follows drags its length
        return;
    }

    // Only a drag past the threshold is an edit: a jiggle that the snap showed
    // as a nudge is dropped with its label, and the owner's notes put it back.
    const bool draggedNotes = mode == moveDrag || mode == resizeDrag || mode == newNoteDrag || mode == stretchDrag;
    const bool changedNotes = draggedNotes && dragMoved;
    // A drawn note is exempt: addNoteAt() has already reported it, and only its length was still
    // open.
    if (draggedNotes && !dragMoved && mode != newNoteDrag)
        pendingUndoLabel = {};
    if (mode == bandDrag)
    {
        applyRubberBand (bandRect);
        if (selected != bandStartSelection)
            notifySelectionChanged();
    }
    if (changedNotes && pendingUndoLabel.isNotEmpty())
        refreshAfterNotesEdited();
    else if (mode == newNoteDrag && dragMoved)
    {
        pendingUndoLabel = "Add Note";
        refreshAfterNotesEdited();
    }
    else if (mode == moveDrag && !dragMoved)
    {
        // A click on a note selects it alone unless Shift adds it.
        if (e.mods.isShiftDown())
            selectOnly ([&] { auto s = selected; s.insert (anchorNote); return s; }());
        else if (!isSelected (anchorNote) || selected.size() > 1)
            selected = {anchorNote};
        notifySelectionChanged();
    }

    const bool hadTransaction = std::exchange (eraseTransaction, false) | std::exchange (muteTransaction, false) |
                                std::exchange (addTransaction, false);
    dragMode = noDrag;
    snapshot.clear();
    bandRect = {};
    anchorNote = -1;
    anchorEdge = activeGrip = 0;
    stretchRatio = 1.0;
    multiAnchor = -1;
    gestureLabel = {};
    clickPending = dragMoved = clickDrawsPending = dragDrawsPending = ctrlDuplicate = false;
    repaint();
    // Closed last, so that the edit reported above still falls inside the transaction.
    if (hadTransaction && onEndUndoTransaction)
        onEndUndoTransaction();
}
} // namespace Virodad
