/*
 * Draws and edits a two-row lane above a beat timeline: chords as blocks in the upper row, scale
 * changes as markers in the lower one. Mouse handlers turn a press and drag into previews and
 * leave the stored lists alone until release, when a commit method normalises the list, rebuilds
 * the labels, repaints and calls the change callback. Chords are remembered across edits by id,
 * scale changes by beat, because indices go stale whenever a list is normalised. The label caches
 * run parallel to the lists and must be rebuilt before the next paint. Menus and popups answer
 * later, so they carry ids and beats and look their targets up again.
 */
#include "arrangement/lanes/HarmonyLane.h"
#include "widgets/AutomationLanePopups.h"

#include "arrangement/lanes/HarmonyEditPopups.h"
#include "arrangement/lanes/RulerLaneSupport.h"
#include "editors/pianoroll/harmony/HarmonyGuides.h"
#include "editors/pianoroll/harmony/HarmonyTimeline.h"
#include "store/HarmonyLists.h"
#include "store/HarmonyTables.h"
#include "theme/ThemePalette.h"
#include "widgets/CallOutBoxes.h"
#include "widgets/tutorial/TutorialPopupHost.h"

#include <algorithm>
#include <cmath>

using Virodad::HarmonyChordEvent;
using Virodad::HarmonyScaleEvent;

namespace
{
// Read from the theme at each use rather than stored, so the next repaint picks up a changed
// palette.
juce::Colour accent()
{
    return ThemePalette::instance().accent.primary;
}
} // namespace

HarmonyLane::HarmonyLane()
{
    setWantsKeyboardFocus (false);
    rebuildLabelCache();
}

//==============================================================================
void HarmonyLane::setHarmonyEvents (const std::vector<HarmonyScaleEvent>& newScales,
                                    const std::vector<HarmonyChordEvent>& newChords)
{
    // Lists equal to the current ones leave before resetGesture, so being handed the same events
    // again does not break off a drag in progress.
    if (Virodad::harmonyScaleEventsEqual (newScales, scales) && Virodad::harmonyChordEventsEqual (newChords, chords))
        return;
    scales = newScales;
    chords = newChords;
    Virodad::Harmony::noteChordEventIds (chords);
    rebuildLabelCache();
    // A gesture holds indices into the old chord and scale lists, so it cannot go on once these
    // are replaced.
    resetGesture();
    std::vector<juce::int64> kept;
    // The selection holds ids, so it survives a reordered list; only the ids that are gone drop
    // out, and the rest keep their order.
    for (auto id : selection)
        if (indexOfId (id) >= 0)
            kept.push_back (id);
    const bool anchorKept = std::find (kept.begin(), kept.end(), anchor) != kept.end();
    selection = kept;
    // A lost anchor passes to the last chord still selected, or to 0, which stands for no anchor.
    anchor = anchorKept ? anchor : (kept.empty() ? 0 : kept.back());
    // This one is an index, so it is only checked against the new length and stays on the same
    // position in the list.
    if (selectedScale >= (int)scales.size())
        selectedScale = -1;
    // Also an index into the old list; the next mouse move finds the hovered chord again.
    hoveredChord = -1;
    ++repaintRequests;
    repaint();
}

void HarmonyLane::setProjectScale (int root, int scaleTypeIndex)
{
    root = juce::jlimit (0, 11, root);
    if (root == projectRoot && scaleTypeIndex == projectScaleType)
        return;
    projectRoot = root;
    projectScaleType = scaleTypeIndex;
    // The numeral on a chord is worked out against the scale in force, which may be the project
    // scale, so the labels have to be measured again.
    rebuildLabelCache();
    repaint();
}

void HarmonyLane::setPixelsPerBeat (double ppb)
{
    // The floor keeps pixelsPerBeat above zero, since the mouse code divides by it to turn pixels
    // into beats.
    const double v = juce::jmax (ppb, 1e-4);
    if (v != pixelsPerBeat)
    {
        pixelsPerBeat = v;
        repaint();
    }
}

// Repaints as little as it can, because the playhead moves often: the strip around the old and new
// line, and those chords whose playing state changes between the two positions.
void HarmonyLane::setPlayheadBeat (double beat)
{
    if (beat == playheadBeat)
        return;
    const double old = playheadBeat;
    playheadBeat = beat;
    Virodad::RulerLane::repaintPlayheadMove (*this, old, beat, pixelsPerBeat);
    // The end is exclusive, so of two touching chords only the later one plays at their shared
    // beat. A negative beat means that no chord is playing.
    auto playing = [] (const HarmonyChordEvent& c, double at)
    { return at >= 0.0 && c.beat <= at && at < c.beat + c.length; };
    for (const auto& c : chords)
        if (playing (c, old) != playing (c, beat))
        {
            const int w = (int)std::round (c.length * pixelsPerBeat);
            // Covers the block with two pixels to spare on each side. At 20 pixels per beat a
            // chord at beat 4 lasting 4 beats is drawn from 80 to 160 and repainted from 78 to
            // 162; a block drawn at the 2-pixel minimum gets 6.
            repaint ((int)std::round (c.beat * pixelsPerBeat) - 2, 0, w < 3 ? 6 : w + 4, chordRowHeight);
        }
}

//==============================================================================
juce::Rectangle<int> HarmonyLane::chordBlockBounds (const HarmonyChordEvent& c) const
{
    // Anything narrower than 3 pixels is drawn 2 wide, so a very short chord stays visible when
    // zoomed out. Hit testing uses the true length instead.
    int w = (int)std::round (c.length * pixelsPerBeat);
    if (w < 3)
        w = 2;
    return {(int)std::round (c.beat * pixelsPerBeat), 2, w, 16};
}

// Compares against unrounded edges with the right one exclusive, so a pixel where two chords meet
// belongs to one of them. Returns -1 outside the chord row or between chords.
int HarmonyLane::chordIndexAtPoint (juce::Point<int> p) const
{
    if (p.y < 0 || p.y >= chordRowHeight || p.y >= getHeight())
        return -1;
    for (int i = 0; i < (int)chords.size(); ++i)
    {
        const auto& c = chords[(size_t)i];
        if (pixelsPerBeat * c.length > 0.0 && pixelsPerBeat * c.beat <= p.x &&
            p.x < pixelsPerBeat * (c.beat + c.length))
            return i;
    }
    return -1;
}

// Tells which part of a chord the pointer holds: 0 none, 1 the body, 2 the left edge, 3 the right
// edge. mouseDown stores the answer and mouseDrag picks move or resize by it.
int HarmonyLane::chordGrabZone (juce::Point<int> p, int index) const
{
    if (!juce::isPositiveAndBelow (index, (int)chords.size()))
        return 0;
    const auto& c = chords[(size_t)index];
    const double left = c.beat * pixelsPerBeat, width = c.length * pixelsPerBeat;
    if (width <= 0.0 || p.x < left || p.x >= left + width)
        return 0;
    // An edge is 5 pixels wide but at most a third of the chord, so a body is left to grab. A
    // 60-pixel chord has edges of 5; a 9-pixel chord splits into 3, 3 and 3.
    const double edge = juce::jmin (width / 3.0, 5.0);
    if (p.x < left + edge)
        return 2;
    if (p.x >= left + width - edge)
        return 3;
    return 1;
}

// A marker is as wide as its label plus 12 pixels of padding, whatever stretch of time the scale
// covers, so close markers can overlap. The index must be valid for scales; without a cached label
// the width is 12.
juce::Rectangle<int> HarmonyLane::scaleChangeBounds (int index) const
{
    const auto& s = scales[(size_t)index];
    const int width =
        (juce::isPositiveAndBelow (index, (int)scaleLabels.size()) ? scaleLabels[(size_t)index].second : 0) + 12;
    return {(int)std::round (s.beat * pixelsPerBeat), 22, width, getHeight() - 24};
}

int HarmonyLane::scaleChangeIndexAtPoint (juce::Point<int> p) const
{
    if (p.y < chordRowHeight || p.y >= getHeight())
        return -1;
    // Searches from the last marker back, because paintScaleRow draws them in ascending order and
    // a later one lies on top where they overlap.
    for (int i = (int)scales.size() - 1; i >= 0; --i)
        if (scaleChangeBounds (i).contains (p))
            return i;
    return -1;
}

double HarmonyLane::snapBeat (double beat) const
{
    if (snapBeats > 0.0)
        beat = std::round (beat / snapBeats) * snapBeats;
    return juce::jmax (0.0, beat);
}

// Starts from the project scale and lets each change at or before the beat replace it, so the last
// match in list order wins and the list must be in beat order. The tolerance lets a chord placed
// right on a change take the new scale.
HarmonyScaleEvent HarmonyLane::scaleAt (double beat) const
{
    auto inForce = Virodad::Harmony::projectScale (projectRoot, projectScaleType);
    for (const auto& s : scales)
        if (s.beat <= beat + 1e-4)
            inForce = s;
    return inForce;
}

// Proposes one bar, cut short where the next chord begins. In a bar of 4 beats, a chord added at
// beat 5 with the next one at 6 gets length 1.
double HarmonyLane::newChordLength (double beat) const
{
    double length = meterMap.beatsPerBarAt (meterMap.beatToBarPosition (beat).bar);
    // Written as a negated test so that a NaN bar length also falls back to the snap step, or to
    // one beat.
    if (!(length > 0.0))
        length = snapBeats > 0.0 ? snapBeats : 1.0;
    for (const auto& c : chords)
        if (c.beat > beat + 1e-4)
        {
            length = juce::jmin (length, c.beat - beat);
            // The first later chord is taken as the nearest, which holds as long as the list is in
            // beat order.
            break;
        }
    // The minimum length is applied last and therefore wins over the room left before the next
    // chord.
    return juce::jmax (length, juce::jmax (1e-4, minimumChordStep()));
}

//==============================================================================
void HarmonyLane::rebuildLabelCache()
{
    // Must come before the chords are measured, since measureChordChip looks up the scale in force
    // through this timeline. The two label lists built below match chords and scales index for
    // index, and painting relies on that without checking.
    scaleTimeline.scaleEvents = scales;
    chordLabels.clear();
    for (const auto& c : chords)
        chordLabels.push_back (measureChordChip (c));
    scaleLabels.clear();
    for (const auto& s : scales)
    {
        const auto text = naming.scaleNameOf (s);
        // Rounded up so the marker is not narrower than its text.
        scaleLabels.push_back ({text, (int)std::ceil (labelFont.getStringWidthFloat (text))});
    }
}

// The one way out for edits to the chord list. Normalising can change positions in the list, so
// indices taken before this call must not be used after it; ids are the safe handle.
void HarmonyLane::commitChords()
{
    chords = Virodad::normalizeHarmonyChordEvents (std::move (chords));
    Virodad::Harmony::noteChordEventIds (chords);
    rebuildLabelCache();
    repaint();
    // The callback comes last, when the list, the ids and the labels already agree, so a listener
    // that calls back into the lane finds it consistent.
    if (onChordEventsChanged)
        onChordEventsChanged (chords);
}

// The counterpart for scale changes. A selected index that no longer exists is dropped; one still
// in range is kept as it is, and a caller that moved a marker has to select it anew.
void HarmonyLane::commitScaleChanges()
{
    scales = Virodad::normalizeHarmonyScaleEvents (std::move (scales));
    if (selectedScale >= (int)scales.size())
        selectedScale = -1;
    rebuildLabelCache();
    repaint();
    if (onScaleEventsChanged)
        onScaleEventsChanged (scales);
}

int HarmonyLane::indexOfId (juce::int64 id) const
{
    for (int i = 0; i < (int)chords.size(); ++i)
        if (chords[(size_t)i].id == id)
            return i;
    return -1;
}

juce::int64 HarmonyLane::nextId()
{
    // Ids only ever rise: a deleted chord's id is never handed out again.
    Virodad::Harmony::noteChordEventIds (chords);
    return Virodad::Harmony::nextChordEventId();
}

// Id 0 stands for no chord, so it never counts as selected.
bool HarmonyLane::isSelected (juce::int64 id) const
{
    return id != 0 && std::find (selection.begin(), selection.end(), id) != selection.end();
}

void HarmonyLane::selectOnlyChord (juce::int64 id)
{
    if (id == 0)
    {
        clearChordSelection();
        return;
    }
    selection = {id};
    anchor = id;
    repaint();
}

void HarmonyLane::clearChordSelection()
{
    if (selection.empty() && anchor == 0)
        return;
    selection.clear();
    anchor = 0;
    repaint();
}

// Goes through the chords rather than the selection, so the indices come out ascending, not in the
// order of clicking.
std::vector<int> HarmonyLane::selectedChordIndices() const
{
    std::vector<int> selected;
    for (int i = 0; i < (int)chords.size(); ++i)
        if (isSelected (chords[(size_t)i].id))
            selected.push_back (i);
    return selected;
}

// Both ends are included and may come in either order: from 4 to 2 gives the ids of chords 2, 3
// and 4. An index out of range gives an empty list.
std::vector<juce::int64> HarmonyLane::chordIdsBetween (int fromIndex, int toIndex) const
{
    std::vector<juce::int64> ids;
    if (!juce::isPositiveAndBelow (fromIndex, (int)chords.size()) ||
        !juce::isPositiveAndBelow (toIndex, (int)chords.size()))
        return ids;
    for (int i = juce::jmin (fromIndex, toIndex); i <= juce::jmax (fromIndex, toIndex); ++i)
        ids.push_back (chords[(size_t)i].id);
    return ids;
}

// The anchor is where a later Shift-click starts its range. The preferred id becomes the anchor if
// it is among the ids; otherwise the last id does, or 0 for an empty selection.
void HarmonyLane::setChordSelection (std::vector<juce::int64> ids, juce::int64 preferred)
{
    selection = std::move (ids);
    anchor = std::find (selection.begin(), selection.end(), preferred) != selection.end() ? preferred
             : selection.empty()                                                          ? 0
                                                                                          : selection.back();
    repaint();
}

// Decides which chords an action on one chord covers: the whole selection if that chord belongs to
// it, otherwise that chord alone. A negative index asks for the selection itself.
std::vector<int> HarmonyLane::chordTargetIndices (int index) const
{
    const auto selected = selectedChordIndices();
    if (index < 0)
        return selected;
    if (!juce::isPositiveAndBelow (index, (int)chords.size()))
        return {};
    if (!isSelected (chords[(size_t)index].id) || selected.empty())
        return {index};
    return selected;
}

//==============================================================================
void HarmonyLane::applyChordEdit (juce::int64 id, const HarmonyChordEvent& edited)
{
    // Id 0 marks a chord that is not in the list yet.
    if (id != 0)
    {
        const int index = indexOfId (id);
        // The chord may have been deleted while its popup was open; the edit is then dropped.
        if (index < 0)
            return;
        auto& c = chords[(size_t)index];
        // Only these four fields are taken over. Beat and length stay as the lane has them, so a
        // move or resize made since the popup opened is not undone.
        c.root = edited.root;
        c.qualityId = edited.qualityId;
        c.bass = edited.bass;
        c.inversion = edited.inversion;
    }
    else
    {
        auto added = edited;
        // The id is drawn only when the edit is applied, so a popup that is dismissed uses none
        // up.
        added.id = nextId();
        chords.push_back (added);
        selection = {added.id};
        anchor = added.id;
    }
    commitChords();
}

// A negative beat adds a new change. Otherwise the change to edit is looked up by its beat within
// 1e-4, and if none is there any more nothing happens.
void HarmonyLane::applyScaleEdit (double beat, const HarmonyScaleEvent& edited)
{
    if (beat < 0.0)
        scales.push_back (edited);
    else
    {
        auto found = std::find_if (scales.begin(), scales.end(),
                                   [beat] (const HarmonyScaleEvent& s) { return std::abs (s.beat - beat) < 1e-4; });
        if (found == scales.end())
            return;
        found->root = edited.root;
        found->scaleId = edited.scaleId;
    }
    commitScaleChanges();
}

// Stores the chords with beats counted from the earliest one, so a paste only has to add its
// target beat. Chords at 6 and 8 are kept as 0 and 2, and pasted at 16 they land at 16 and 18.
void HarmonyLane::copyChordsForClipboard (const std::vector<int>& indices)
{
    std::vector<HarmonyChordEvent> copied;
    for (int i : indices)
        if (juce::isPositiveAndBelow (i, (int)chords.size()))
            copied.push_back (chords[(size_t)i]);
    // With no valid chord to copy, the earlier clipboard content stays.
    if (copied.empty())
        return;
    double earliest = copied.front().beat;
    for (const auto& c : copied)
        earliest = juce::jmin (earliest, c.beat);
    for (auto& c : copied)
        c.beat -= earliest;
    std::stable_sort (copied.begin(), copied.end(),
                      [] (const HarmonyChordEvent& a, const HarmonyChordEvent& b) { return a.beat < b.beat; });
    clipboard = copied;
}

namespace
{
// Copies each chord, takes its new beat from beatOf and numbers the copies on from firstId. The
// shared counter is asked for one id only; the rest follow by chordIdAfter, and commitChords
// reports them all afterwards.
template <typename Fn>
std::vector<HarmonyChordEvent> freshCopies (const std::vector<HarmonyChordEvent>& source, juce::int64 firstId,
                                            Fn&& beatOf)
{
    std::vector<HarmonyChordEvent> copies;
    juce::int64 id = firstId;
    for (const auto& c : source)
    {
        auto copy = c;
        copy.id = id;
        id = Virodad::Harmony::chordIdAfter (id);
        copy.beat = beatOf (c);
        copies.push_back (copy);
    }
    return copies;
}
} // namespace

// Copies must not be empty, because the last id is read to set the anchor; the callers return
// early in that case. Each copy must already carry its own new id.
void HarmonyLane::placeCopies (const std::vector<HarmonyChordEvent>& copies)
{
    // Copies land over the chords already there, which are trimmed or split; they become the selection.
    chords = naming.overlay (chords, copies);
    std::vector<juce::int64> ids;
    for (const auto& c : copies)
        ids.push_back (c.id);
    // Selected before the commit, which is possible because the selection goes by id and not by
    // position.
    setChordSelection (ids, ids.back());
    commitChords();
}

void HarmonyLane::pasteChordsAt (double beat)
{
    if (clipboard.empty())
        return;
    const double at = juce::jmax (beat, 0.0);
    const auto copies = freshCopies (clipboard, nextId(), [at] (const HarmonyChordEvent& c) { return at + c.beat; });
    placeCopies (copies);
}

// Puts the copies right behind the originals, moved by the span from the earliest start to the
// latest end. Chords at 4 to 6 and 8 to 9 span 5 beats, so their copies start at 9 and 13 and keep
// the gap between them.
void HarmonyLane::duplicateChords (const std::vector<int>& indices)
{
    std::vector<HarmonyChordEvent> targets;
    for (int i : indices)
        if (juce::isPositiveAndBelow (i, (int)chords.size()))
            targets.push_back (chords[(size_t)i]);
    if (targets.empty())
        return;
    double s = targets.front().beat, e = targets.front().beat + targets.front().length;
    for (const auto& c : targets)
    {
        s = juce::jmin (s, c.beat);
        e = juce::jmax (e, c.beat + c.length);
    }
    const double shift = juce::jmax (e - s, 0.0);
    const auto copies =
        freshCopies (targets, nextId(), [shift] (const HarmonyChordEvent& c) { return c.beat + shift; });
    placeCopies (copies);
}

// Works on its own copy of the indices, which may come unsorted, doubled or out of range.
void HarmonyLane::deleteChords (std::vector<int> indices)
{
    // Highest index first, so that an erase does not shift the ones still to come: of 1 and 3,
    // chord 3 goes first and 1 still points at the right chord. The sort is also what lets unique
    // find the duplicates.
    std::sort (indices.begin(), indices.end(), std::greater<>());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());
    bool removed = false;
    for (int i : indices)
    {
        if (!juce::isPositiveAndBelow (i, (int)chords.size()))
            continue;
        const auto id = chords[(size_t)i].id;
        selection.erase (std::remove (selection.begin(), selection.end(), id), selection.end());
        if (anchor == id)
            anchor = 0;
        chords.erase (chords.begin() + i);
        removed = true;
    }
    // One commit for the whole batch, so a listener hears of a single change, and of none if
    // nothing was removed.
    if (removed)
        commitChords();
}

void HarmonyLane::deleteChordById (juce::int64 id)
{
    if (const int index = indexOfId (id); index >= 0)
        deleteChords ({index});
}

void HarmonyLane::clearAllChords()
{
    std::vector<int> all;
    for (int i = 0; i < (int)chords.size(); ++i)
        all.push_back (i);
    deleteChords (all);
}

void HarmonyLane::deleteScaleChangeAt (double beat)
{
    auto found = std::find_if (scales.begin(), scales.end(),
                               [beat] (const HarmonyScaleEvent& s) { return std::abs (s.beat - beat) < 1e-4; });
    if (found == scales.end())
        return;
    scales.erase (found);
    // The index of the selected change may have shifted with the erase, so the selection is
    // cleared.
    selectedScale = -1;
    commitScaleChanges();
}

// Shortens the chord to end at p and adds the rest as a new chord with its own id. A chord at 4
// lasting 4 beats, split at 5.5, becomes 1.5 beats at 4 and 2.5 beats at 5.5.
void HarmonyLane::splitChordAt (juce::int64 id, double p)
{
    const int index = indexOfId (id);
    if (index < 0)
        return;
    auto& c = chords[(size_t)index];
    // The point has to lie strictly inside, so neither piece ends up with no length.
    if (!(p > c.beat + 1e-4 && p < c.beat + c.length - 1e-4))
        return;
    auto tail = c;
    tail.id = nextId();
    tail.beat = p;
    // Has to be worked out before c.length is overwritten on the next line, as it needs the old
    // end of the chord.
    tail.length = c.beat + c.length - p;
    c.length = p - c.beat;
    // Adding to the vector can move its elements, so the reference c must not be used from here
    // on.
    chords.push_back (tail);
    commitChords();
}

// Runs when the menu closes, by which time the list may have changed. The targets are therefore
// found again by id, and chords that have gone are left out.
void HarmonyLane::handleChordMenuResult (int itemId, const ChordMenuContext& context)
{
    const auto clickedId = context.clickedId;
    const auto clickBeat = context.clickBeat;
    std::vector<int> targets;
    for (auto id : context.targetIds)
        if (const int i = indexOfId (id); i >= 0)
            targets.push_back (i);
    // The case numbers are the item ids given out by buildChordMenu; both have to change together.
    switch (itemId)
    {
    case 1:
        addChordAt (clickBeat);
        break;
    case 2:
        pasteChordsAt (clickBeat);
        break;
    case 3:
        if (onHideRequested)
            onHideRequested();
        break;
    case 4:
        if (const int i = indexOfId (clickedId); i >= 0)
            openChordEditor (clickedId, chords[(size_t)i]);
        break;
    case 5:
        duplicateChords (targets);
        break;
    case 6:
        copyChordsForClipboard (targets);
        break;
    case 7:
        // Uses the playhead where it is now, not where it was when the menu opened, and
        // splitChordAt checks again that it lies inside the chord.
        splitChordAt (clickedId, playheadBeat);
        break;
    case 8:
        deleteChords (targets);
        break;
    case 9:
        clearAllChords();
        break;
    default:
        break;
    }
}

// The numbers are those of showScaleMenu and differ from the chord menu: 2 hides the lane here but
// pastes there.
void HarmonyLane::handleScaleMenuResult (int itemId, double scaleBeat, double clickBeat)
{
    switch (itemId)
    {
    case 1:
        addScaleChangeAt (clickBeat);
        break;
    case 2:
        if (onHideRequested)
            onHideRequested();
        break;
    case 3:
        for (const auto& s : scales)
            if (std::abs (s.beat - scaleBeat) < 1e-4)
            {
                openScaleEditor (s.beat, s);
                break;
            }
        break;
    case 4:
        deleteScaleChangeAt (scaleBeat);
        break;
    default:
        break;
    }
}

// Prepares a major chord on the root of the scale in force and opens the editor with id 0. The
// list does not change until the editor applies it.
void HarmonyLane::addChordAt (double beat)
{
    HarmonyChordEvent chord;
    chord.beat = juce::jmax (beat, 0.0);
    chord.root = scaleAt (chord.beat).root;
    chord.qualityId = "maj";
    chord.length = newChordLength (chord.beat);
    openChordEditor (0, chord);
}

// A beat holds one scale change, so an existing one at that beat is opened for editing instead of
// adding a second.
void HarmonyLane::addScaleChangeAt (double beat)
{
    beat = juce::jmax (beat, 0.0);
    for (const auto& s : scales)
        if (std::abs (s.beat - beat) < 1e-4)
        {
            openScaleEditor (s.beat, s);
            return;
        }
    auto inForce = scaleAt (beat);
    inForce.beat = beat;
    // The editor starts from the scale already in force here, and -1 marks the change as new.
    openScaleEditor (-1.0, inForce);
}

void HarmonyLane::openChordEditor (juce::int64 id, const HarmonyChordEvent& chord)
{
    // A hook that is set takes over completely; no popup is opened then.
    if (onOpenChordEditor)
    {
        onOpenChordEditor (id, chord);
        return;
    }
    // The popup is anchored to a position on screen, which needs the lane to be showing.
    if (!isShowing())
        return;
    auto popup = std::make_unique<Virodad::HarmonyEditors::ChordEditPopup> (chord, scaleAt (chord.beat), id != 0);
    // The popup can outlive the lane, so its callbacks hold a pointer that turns null when the
    // lane is destroyed.
    juce::Component::SafePointer<HarmonyLane> self (this);
    popup->onApply = [self, id] (const HarmonyChordEvent& edited)
    {
        if (self != nullptr)
            self->applyChordEdit (id, edited);
    };
    // A new chord gets no delete handler, as nothing is in the list to remove.
    if (id != 0)
        popup->onDelete = [self, id]
        {
            if (self != nullptr)
                self->deleteChordById (id);
        };
    const int width = (int)(pixelsPerBeat * chord.length);
    const juce::Rectangle<int> anchor ((int)(juce::jmax (chord.beat, 0.0) * pixelsPerBeat), 0, width < 2 ? 1 : width,
                                       chordRowHeight);
    Virodad::launchAnchoredCallOut (std::move (popup), localAreaToGlobal (anchor), nullptr, 12.0f);
}

// The beat names the change being edited and is captured by the callbacks; a negative one stands
// for a new change. The scale passed in supplies the starting values and the position of the
// popup.
void HarmonyLane::openScaleEditor (double beat, const HarmonyScaleEvent& scale)
{
    if (onOpenScaleEditor)
    {
        onOpenScaleEditor (beat, scale);
        return;
    }
    if (!isShowing())
        return;
    auto popup = std::make_unique<Virodad::HarmonyEditors::ScaleEditPopup> (scale, beat >= 0.0);
    juce::Component::SafePointer<HarmonyLane> self (this);
    popup->onApply = [self, beat] (const HarmonyScaleEvent& edited)
    {
        if (self != nullptr)
            self->applyScaleEdit (beat, edited);
    };
    if (beat >= 0.0)
        popup->onDelete = [self, beat]
        {
            if (self != nullptr)
                self->deleteScaleChangeAt (beat);
        };
    // A new change has no marker yet, so the popup points at a small area at its beat. For an
    // existing one the loop below puts the real marker bounds in its place.
    juce::Rectangle<int> anchor ((int)(juce::jmax (scale.beat, 0.0) * pixelsPerBeat), chordRowHeight, 40, 20);
    for (int i = 0; i < (int)scales.size(); ++i)
        if (beat >= 0.0 && std::abs (scales[(size_t)i].beat - beat) < 1e-4)
            anchor = scaleChangeBounds (i);
    Virodad::launchAnchoredCallOut (std::move (popup), localAreaToGlobal (anchor), nullptr, 12.0f);
}

//==============================================================================
juce::PopupMenu HarmonyLane::buildChordMenu (int index, juce::Point<int> position, ChordMenuContext& context) const
{
    // An index out of range is treated like a click on empty row and gets the menu for adding and
    // pasting.
    if (!juce::isPositiveAndBelow (index, (int)chords.size()))
        index = -1;
    // The context keeps ids and a beat instead of indices, since the answer arrives after the menu
    // has closed.
    context.clickedId = index >= 0 ? chords[(size_t)index].id : 0;
    context.clickBeat = snapBeat (position.x / pixelsPerBeat);
    context.targetIds.clear();
    for (int i : chordTargetIndices (index))
        context.targetIds.push_back (chords[(size_t)i].id);
    const bool single = context.targetIds.size() <= 1;
    juce::PopupMenu menu;
    if (index < 0)
    {
        menu.addItem (1, "Add chord here");
        menu.addItem (2, clipboard.size() < 2 ? "Paste chord" : "Paste chords", !clipboard.empty());
        menu.addSeparator();
        menu.addItem (9, "Clear all chords", !chords.empty());
        menu.addSeparator();
        menu.addItem (3, "Hide Harmony lane");
    }
    else
    {
        const auto& c = chords[(size_t)index];
        menu.addItem (4, "Edit...");
        menu.addItem (5, single ? "Duplicate" : "Duplicate chords");
        menu.addItem (6, single ? "Copy" : "Copy chords");
        // Offered under the same limits that splitChordAt checks, and only for a single chord.
        menu.addItem (7, "Split at playhead",
                      single && playheadBeat > c.beat + 1e-4 && playheadBeat < c.beat + c.length - 1e-4);
        menu.addSeparator();
        menu.addItem (8, single ? "Delete" : "Delete chords");
        menu.addItem (9, "Clear all chords");
    }
    return menu;
}

void HarmonyLane::showChordMenu (int index, juce::Point<int> position)
{
    ChordMenuContext context;
    auto menu = buildChordMenu (index, position, context);
    juce::Component::SafePointer<HarmonyLane> self (this);
    const auto at = localPointToGlobal (position);
    menu.showMenuAsync (Virodad::TutorialPopupHost::adjustPopupMenuOptions (
                            Virodad::AutomationLanePopups::popupMenuOptionsAt (this, at)),
                        [self, context] (int result)
                        {
                            // The context was captured by value, because showChordMenu has long
                            // returned by now. A result of 0 means the menu was dismissed.
                            if (self != nullptr && result != 0)
                                self->handleChordMenuResult (result, context);
                        });
}

void HarmonyLane::showScaleMenu (int index, juce::Point<int> position)
{
    // As in applyScaleEdit, -1 stands for no existing change; the beat, not the index, is what the
    // callback keeps.
    const double scaleBeat = index >= 0 ? scales[(size_t)index].beat : -1.0;
    const double clickBeat = snapBeat (position.x / pixelsPerBeat);
    juce::PopupMenu menu;
    if (index < 0)
    {
        menu.addItem (1, "Add scale change here");
        menu.addSeparator();
        menu.addItem (2, "Hide Harmony lane");
    }
    else
    {
        menu.addItem (3, "Edit...");
        menu.addItem (4, "Delete scale change");
    }
    juce::Component::SafePointer<HarmonyLane> self (this);
    const auto at = localPointToGlobal (position);
    menu.showMenuAsync (Virodad::TutorialPopupHost::adjustPopupMenuOptions (
                            Virodad::AutomationLanePopups::popupMenuOptionsAt (this, at)),
                        [self, scaleBeat, clickBeat] (int result)
                        {
                            if (self != nullptr && result != 0)
                                self->handleScaleMenuResult (result, scaleBeat, clickBeat);
                        });
}

//==============================================================================
juce::var HarmonyLane::chordClipDescription (const HarmonyChordEvent& chord)
{
    // Describes the chord as a clip in which every note starts at 0 and lasts the length of the
    // chord, so it sounds as one block.
    juce::Array<juce::var> notes;
    for (const int pitch : Virodad::Harmony::chordVoicing (chord, 48))
    {
        // The var that wraps this object takes shared ownership of it, so no delete is needed.
        auto* note = new juce::DynamicObject();
        note->setProperty ("note", juce::jlimit (0, 127, pitch));
        note->setProperty ("velocity", 96);
        note->setProperty ("start", 0.0);
        // Notes last at least 1/32 of a beat, while lengthBeats below keeps the chord's own
        // length.
        note->setProperty ("duration", juce::jmax (chord.length, 0.03125));
        notes.add (juce::var (note));
    }
    auto* description = new juce::DynamicObject();
    description->setProperty ("type", "harmony_chord_clip");
    description->setProperty ("name", Virodad::Harmony::chordSymbol (chord, false));
    description->setProperty ("notes", notes);
    description->setProperty ("lengthBeats", chord.length);
    return juce::var (description);
}

// Returns false, with nothing started, if there is no drag container above the lane, a drag is
// already running or the index is invalid.
bool HarmonyLane::startChordClipDrag (int index)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive() ||
        !juce::isPositiveAndBelow (index, (int)chords.size()))
        return false;
    const auto& chord = chords[(size_t)index];
    const auto chip = chordBlockBounds (chord).getIntersection (getLocalBounds());
    // Only the part of the block inside the lane can be pictured; with none of it there, the drag
    // starts with an empty image.
    const auto image = chip.isEmpty() ? juce::Image() : createComponentSnapshot (chip, true, 1.0f);
    container->startDragging (chordClipDescription (chord), this, juce::ScaledImage (image), false);
    return true;
}

// Forgets the press and its previews but leaves the selection and the hover marks. Whoever still
// needs a gesture value has to copy it before calling this.
void HarmonyLane::resetGesture()
{
    pressed = dragging = copying = false;
    kind = grabZone = 0;
    grabbedIndex = -1;
    draggedIndices.clear();
    previews.clear();
    underlay.clear();
    underlayLabels.clear();
    pendingClick = 0;
    pendingId = 0;
}

// Sets the selection and records what was grabbed. A click on a chord that is already selected may
// be the start of a drag of the whole group, so its effect on the selection waits in pendingClick
// until mouseUp.
void HarmonyLane::mouseDown (const juce::MouseEvent& e)
{
    resetGesture();
    const auto p = e.getPosition();
    const bool chordRow = p.y >= 0 && p.y < chordRowHeight, scaleRow = p.y >= chordRowHeight && p.y < getHeight();
    // Leaves with pressed still false, so moving the mouse after a menu click drags nothing.
    if (e.mods.isPopupMenu())
    {
        if (chordRow)
            showChordMenu (chordIndexAtPoint (p), p);
        else if (scaleRow)
            showScaleMenu (scaleChangeIndexAtPoint (p), p);
        return;
    }
    if (chordRow)
    {
        const int index = chordIndexAtPoint (p);
        if (index < 0)
        {
            // Shift or Ctrl on empty space keeps the selection, so a missed click does not lose a
            // group being built up.
            if (!e.mods.isShiftDown() && !e.mods.isCtrlDown())
                clearChordSelection();
            return;
        }
        selectedScale = -1;
        const auto id = chords[(size_t)index].id;
        const int anchorIndex = indexOfId (anchor);
        // Selects from the anchor to the clicked chord and keeps the anchor, so the range can be
        // adjusted: with the anchor on chord 2, Shift-clicking 5 and then 3 leaves 2 and 3
        // selected.
        if (e.mods.isShiftDown() && anchor != 0)
        {
            if (anchorIndex >= 0)
                setChordSelection (chordIdsBetween (anchorIndex, index), anchor);
            else
                selectOnlyChord (id);
        }
        else if (e.mods.isCtrlDown())
        {
            if (isSelected (id))
            {
                // Ctrl on a selected chord takes it out of the selection, but only on release, as
                // Ctrl with a drag copies the group.
                pendingClick = 2;
                pendingId = id;
            }
            else
            {
                selection.push_back (id);
                anchor = id;
            }
        }
        else if (isSelected (id) && selection.size() >= 2)
        {
            // A plain click reduces the group to this chord, again only on release, so that
            // dragging it moves the whole group.
            pendingClick = 1;
            pendingId = id;
        }
        else
            selectOnlyChord (id);

        pressed = true;
        kind = 1;
        grabbedIndex = index;
        grabZone = chordGrabZone (p, index);
        // Copying is settled at the press; pressing or letting go of Ctrl during the drag changes
        // nothing. On an edge Ctrl has no such effect and the drag resizes.
        copying = e.mods.isCtrlDown() && grabZone == 1;
        pressX = (float)p.x;
        // How far into the chord it was grabbed, in beats, so that it does not jump to the
        // pointer. Pressed at beat 5.25 on a chord at 4 this is 1.25, and with the pointer at 9.25
        // the chord starts at 8.
        grabOffset = p.x / pixelsPerBeat - chords[(size_t)index].beat;
        repaint();
        return;
    }
    if (scaleRow)
    {
        const int index = scaleChangeIndexAtPoint (p);
        // On empty space the index is -1, which clears the selected change.
        if (index != selectedScale)
        {
            selectedScale = index;
            repaint();
        }
        if (index < 0)
            return;
        clearChordSelection();
        pressed = true;
        kind = 2;
        grabbedIndex = index;
        pressX = (float)p.x;
        grabOffset = p.x / pixelsPerBeat - scales[(size_t)index].beat;
        scaleDragBeat = scales[(size_t)index].beat;
    }
}

// Limits a shift so that no dragged chord runs into one that stays. Each dragged chord gives a
// range and the group gets what they share: with a chord at 4 to 6 between others at 0 to 2 and 8
// to 10, the range is -2 to 2, and a wanted 3 becomes 2.
double HarmonyLane::clampGroupMoveDelta (double wanted) const
{
    // The group stops against the nearest chords that do not move, and at beat 0.
    double lower = -1e300, upper = 1e300;
    for (int i : draggedIndices)
    {
        const auto& c = chords[(size_t)i];
        double before = 0.0, after = 1e300;
        for (int k = 0; k < (int)chords.size(); ++k)
        {
            if (std::find (draggedIndices.begin(), draggedIndices.end(), k) != draggedIndices.end())
                continue;
            const auto& other = chords[(size_t)k];
            // The small tolerance counts touching chords as neighbours even if rounding makes them
            // overlap by a hair.
            if (other.beat + other.length <= c.beat + 1e-9)
                before = juce::jmax (before, other.beat + other.length);
            else if (other.beat >= c.beat + c.length - 1e-9)
                after = juce::jmin (after, other.beat);
        }
        lower = juce::jmax (lower, before - c.beat);
        upper = juce::jmin (upper, after - (c.beat + c.length));
    }
    // If the limits cross, the lower one wins.
    return wanted < lower ? lower : juce::jmin (wanted, juce::jmax (lower, upper));
}

double HarmonyLane::placeSingleChordCopy (const HarmonyChordEvent& chord, double m) const
{
    // The copy goes in after every chord that starts at or before m: it starts
    // no earlier than that chord's end and, room allowing, ends by the next start.
    double previousEnd = 0.0, latest = 1e300;
    // Needs the chords in beat order. With chords at 0 to 4 and 8 to 12 and a copy of length 2, m
    // = 3 gives 4, m = 5 stays 5 and m = 7 gives 6. In a gap that is too small the copy starts at
    // the previous end and reaches into the next chord.
    for (const auto& c : chords)
    {
        if (c.beat <= m)
            previousEnd = c.beat + c.length;
        else
        {
            latest = c.beat - chord.length;
            break;
        }
    }
    return m < previousEnd ? previousEnd : juce::jmin (juce::jmax (previousEnd, latest), m);
}

// Keeps a dragged left edge between the end of the previous chord and one minimum step before this
// chord's own end. For a chord at 4 to 8, a previous end at 3 and a step of 0.25, beat 1 becomes 3
// and beat 9 becomes 7.75.
double HarmonyLane::clampChordStart (double beat) const
{
    const auto& c = chords[(size_t)grabbedIndex];
    // Without a previous chord the reference is bound to c only to have something to refer to;
    // previousEnd is 0 then.
    const auto& previous = grabbedIndex > 0 ? chords[(size_t)grabbedIndex - 1] : c;
    const double previousEnd = grabbedIndex > 0 ? previous.beat + previous.length : 0.0;
    const double step = juce::jmax (1e-4, minimumChordStep());
    const double start = juce::jmax (beat, previousEnd);
    return juce::jmax (previousEnd, juce::jmin (start, c.beat + c.length - step));
}

// Keeps a dragged right edge at least one minimum step after the start and no later than the next
// chord. For a chord at 4, the next at 8 and a step of 0.25, beat 10 becomes 8 and beat 3 becomes
// 4.25.
double HarmonyLane::clampChordEnd (double beat) const
{
    const auto& c = chords[(size_t)grabbedIndex];
    const double nextStart = grabbedIndex + 1 < (int)chords.size() ? chords[(size_t)grabbedIndex + 1].beat : 1e300;
    const double minEnd = c.beat + juce::jmax (1e-4, minimumChordStep());
    double end = juce::jmax (beat, minEnd);
    // If the next chord is closer than the minimum length, the minimum length wins.
    if (nextStart >= minEnd)
        end = juce::jmin (end, nextStart);
    return end;
}

void HarmonyLane::previewMove (double b)
{
    const auto& grabbed = chords[(size_t)grabbedIndex];
    // Only the start of the grabbed chord is snapped. The others move by the same shift, so the
    // spacing within the group is kept even if they lie off the grid.
    const double m = snapBeat (b - grabOffset), o = grabbed.beat;
    double shift = 0.0;
    if (copying && draggedIndices.size() == 1)
        shift = placeSingleChordCopy (chords[(size_t)draggedIndices.front()], m) - o;
    else if (copying)
    {
        double smallest = grabbed.beat;
        for (int i : draggedIndices)
            smallest = juce::jmin (smallest, chords[(size_t)i].beat);
        // A copied group may land on other chords, so only beat 0 limits it. With chords at 2 and
        // 6, pulling the second to 3 asks for -3 and gets -2.
        shift = juce::jmax (m - o, -smallest);
    }
    else
        shift = clampGroupMoveDelta (m - o);
    previews.clear();
    for (int i : draggedIndices)
    {
        auto preview = chords[(size_t)i];
        preview.beat = juce::jmax (preview.beat + shift, 0.0);
        previews.push_back (preview);
    }
    previewStart = o + shift;

    underlay.clear();
    underlayLabels.clear();
    if (copying)
    {
        std::vector<std::pair<double, double>> landing;
        for (const auto& preview : previews)
            landing.push_back ({preview.beat, preview.beat + preview.length});
        // Shows how the existing chords would look beneath the copies. It is for display only;
        // chords itself is changed in placeCopies.
        underlay = naming.underlay (chords, landing);
        for (const auto& c : underlay)
            underlayLabels.push_back (measureChordChip (c));
    }
}

void HarmonyLane::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || !pressed)
        return;
    if (!dragging)
    {
        // Only sideways movement starts a drag. Once started it stays one, even if the pointer
        // comes back to where it was pressed.
        if (std::abs ((float)e.x - pressX) < (float)Virodad::RulerLane::dragThresholdPixels)
            return;
        dragging = true;
    }
    const double b = e.x / pixelsPerBeat;
    if (kind == 1 && grabZone == 1 && e.y > getHeight() + 8)
    {
        // Pulled down out of the lane: the chord leaves as a clip instead.
        const int index = grabbedIndex;
        // The index is saved first because this call clears it. With the gesture gone, the release
        // that follows finds nothing to commit in the lane.
        resetGesture();
        startChordClipDrag (index);
        repaint();
        return;
    }
    if (kind == 2)
    {
        // Only the beat for display moves; the stored change is touched in mouseUp.
        scaleDragBeat = juce::jmax (0.0, snapBeat (b - grabOffset));
        repaint();
        return;
    }
    if (!juce::isPositiveAndBelow (grabbedIndex, (int)chords.size()))
        return;
    const auto& c = chords[(size_t)grabbedIndex];
    if (grabZone == 1)
    {
        draggedIndices = chordTargetIndices (grabbedIndex);
        previewMove (b);
    }
    else if (grabZone == 2 || grabZone == 3)
    {
        draggedIndices = {grabbedIndex};
        auto preview = c;
        if (grabZone == 2)
        {
            // The end is taken from the stored chord, so it stays put while the start moves: a
            // chord at 4 to 8 pulled to 5 becomes 3 beats long.
            const double end = c.beat + c.length;
            preview.beat = clampChordStart (snapBeat (b));
            preview.length = end - preview.beat;
        }
        else
            preview.length = clampChordEnd (snapBeat (b)) - c.beat;
        previews = {preview};
        previewStart = preview.beat;
    }
    repaint();
}

// Completes what mouseDown put off or mouseDrag previewed. The gesture is copied to locals and
// cleared before any commit, so callbacks run from a commit meet a lane that is idle.
void HarmonyLane::mouseUp (const juce::MouseEvent& e)
{
    const bool wasDragging = dragging;
    const int gestureKind = kind, index = grabbedIndex, zone = grabZone;
    const bool wasCopy = copying;
    const auto indices = draggedIndices;
    const auto shown = previews;
    const double scaleBeat = scaleDragBeat;
    const int pending = pendingClick;
    const auto pendingChord = pendingId;
    resetGesture();
    if (e.mods.isPopupMenu())
    {
        repaint();
        return;
    }
    if (!wasDragging)
    {
        if (pending == 1)
            selectOnlyChord (pendingChord);
        else if (pending == 2)
        {
            auto ids = selection;
            ids.erase (std::remove (ids.begin(), ids.end(), pendingChord), ids.end());
            // With 0 as the preferred id, the anchor goes to the last chord still selected.
            setChordSelection (ids, 0);
        }
        repaint();
        return;
    }
    if (gestureKind == 1 && !shown.empty() && shown.size() == indices.size() &&
        juce::isPositiveAndBelow (index, (int)chords.size()))
    {
        // A move or a resize writes the previews back into their own slots. They still carry their
        // ids, so the selection goes on holding.
        if (!wasCopy || zone != 1)
        {
            for (size_t k = 0; k < indices.size(); ++k)
                chords[(size_t)indices[k]] = shown[k];
            commitChords();
            return;
        }
        bool moved = false;
        // A copy let go where its originals are is not a copy at all; at least one chord must have
        // moved by 1e-4 beats.
        for (size_t k = 0; k < indices.size(); ++k)
            moved = moved || std::abs (shown[k].beat - chords[(size_t)indices[k]].beat) >= 1e-4;
        if (!moved)
            return;
        auto copies = shown;
        // The previews still have the ids of their originals, so each copy needs a new one before
        // it joins the list.
        juce::int64 id = nextId();
        for (auto& c : copies)
        {
            c.id = id;
            id = Virodad::Harmony::chordIdAfter (id);
        }
        placeCopies (copies);
        return;
    }
    if (gestureKind == 2 && juce::isPositiveAndBelow (index, (int)scales.size()))
    {
        // Dropping a change onto another one is refused, and the marker goes back to its old place
        // because the list was never altered.
        for (int k = 0; k < (int)scales.size(); ++k)
            if (k != index && std::abs (scales[(size_t)k].beat - scaleBeat) < 1e-4)
            {
                repaint(); // a beat holds one scale change
                return;
            }
        scales[(size_t)index].beat = scaleBeat;
        commitScaleChanges();
        // The commit may have changed the order, so the moved change is found again by its beat to
        // keep it selected.
        for (int k = 0; k < (int)scales.size(); ++k)
            if (std::abs (scales[(size_t)k].beat - scaleBeat) < 1e-4)
                selectedScale = k;
        repaint();
    }
}

// Opens the editor for what lies under the pointer, or adds a chord or a scale change at the
// snapped beat, depending on the row.
void HarmonyLane::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    resetGesture();
    const auto p = e.getPosition();
    if (p.y < 0 || p.y >= getHeight())
        return;
    if (p.y < chordRowHeight)
    {
        if (const int index = chordIndexAtPoint (p); index >= 0)
            openChordEditor (chords[(size_t)index].id, chords[(size_t)index]);
        else
            addChordAt (snapBeat (p.x / pixelsPerBeat));
    }
    else if (const int index = scaleChangeIndexAtPoint (p); index >= 0)
        openScaleEditor (scales[(size_t)index].beat, scales[(size_t)index]);
    else
        addScaleChangeAt (snapBeat (p.x / pixelsPerBeat));
}

void HarmonyLane::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int chord = chordIndexAtPoint (p), scale = scaleChangeIndexAtPoint (p);
    // Repaints only when the pointer passes to another item, not on every pixel of movement.
    if (chord != hoveredChord || scale != hoveredScale)
    {
        hoveredChord = chord;
        hoveredScale = scale;
        repaint();
    }
    // With no chord under the pointer the index is -1 and the zone 0, which gives the normal
    // cursor.
    const int zone = chordGrabZone (p, chord);
    setMouseCursor (zone == 2 || zone == 3 ? juce::MouseCursor::LeftRightResizeCursor
                                           : juce::MouseCursor::NormalCursor);
}

void HarmonyLane::mouseExit (const juce::MouseEvent&)
{
    if (hoveredChord != -1 || hoveredScale != -1)
    {
        hoveredChord = hoveredScale = -1;
        repaint();
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

juce::String HarmonyLane::getTooltip()
{
    // The check against the label list also catches -1, the value for nothing hovered.
    if (juce::isPositiveAndBelow (hoveredChord, (int)chordLabels.size()))
    {
        const auto& label = chordLabels[(size_t)hoveredChord];
        return label.detail.isEmpty() ? label.text : label.text + "  (" + label.detail + ")";
    }
    if (juce::isPositiveAndBelow (hoveredScale, (int)scaleLabels.size()))
        return scaleLabels[(size_t)hoveredScale].first;
    return {};
}

//==============================================================================
Virodad::Harmony::ChipStyle HarmonyLane::makeChipStyle() const
{
    // Measuring and painting both take their style from here, so a label is drawn with the fonts
    // it was measured with.
    Virodad::Harmony::ChipStyle style;
    style.cornerRadius = 3.0f;
    style.labelFont = labelFont;
    style.detailFont = hintFont;
    style.layout = 0;
    return style;
}

Virodad::Harmony::ChipLabel HarmonyLane::measureChordChip (const HarmonyChordEvent& c) const
{
    // The numeral depends on the scale at the chord's beat, so the same chord can read differently
    // once it is moved past a scale change.
    const auto inForce = Virodad::Harmony::scaleAt (scaleTimeline, c.beat, projectRoot, projectScaleType).scale;
    return Virodad::Harmony::measureChip (naming.symbolOf (c), naming.numeralOf (c, inForce), makeChipStyle());
}

void HarmonyLane::paintChordBlock (juce::Graphics& g, const HarmonyChordEvent& c, const ChipLabel& label, bool preview)
{
    const auto style = makeChipStyle();
    const auto chip = chordBlockBounds (c);
    Virodad::Harmony::paintChipBackground (g, chip, style, preview, true, true);
    // Previews keep the id of their source chord, so they show the selection outline while being
    // dragged.
    if (isSelected (c.id))
    {
        g.setColour (accent());
        g.drawRoundedRectangle ((float)chip.getX() + 0.5f, 2.5f, (float)juce::jmax (chip.getWidth() - 1, 0), 15.0f,
                                3.0f, 1.5f);
        if (chip.getWidth() >= 5)
            g.fillRect (chip.getX() + 2, 2, chip.getWidth() - 4, 2);
    }
    // Previews are not marked as playing, and the end is exclusive as in setPlayheadBeat, whose
    // repaint has to cover this line.
    if (!preview && playheadBeat >= 0.0 && c.beat <= playheadBeat && playheadBeat < c.beat + c.length &&
        chip.getWidth() >= 3)
    {
        g.setColour (ThemePalette::instance().harmony.activeUnderline);
        g.fillRect (chip.getX() + 1, 16, chip.getWidth() - 2, 2);
    }
    Virodad::Harmony::paintChipText (g, chip, label, style, preview, true);
}

void HarmonyLane::paint (juce::Graphics& g)
{
    Virodad::RulerLane::paintBackground (g, getLocalBounds());
    paintChordRow (g);
    paintScaleRow (g);
    // Comes last so that the playhead lies over both rows.
    Virodad::RulerLane::paintPlayhead (g, playheadBeat, pixelsPerBeat, getHeight());
}

void HarmonyLane::paintChordRow (juce::Graphics& g)
{
    const int width = getWidth();
    const bool chordDrag = dragging && kind == 1 && !previews.empty();
    if (chords.empty() && !chordDrag)
    {
        g.setColour (juce::Colour (0xff666666));
        g.setFont (hintFont);
        g.drawText ("Double-click to add a chord", juce::Rectangle<int> (8, 0, width - 16, chordRowHeight),
                    juce::Justification::centredLeft, true);
    }
    // While copying, the trimmed or split picture from previewMove stands in for the stored
    // chords.
    if (chordDrag && copying && !underlay.empty())
        for (size_t i = 0; i < underlay.size(); ++i)
            paintChordBlock (g, underlay[i], underlayLabels[i], false);
    else
    {
        for (int i = 0; i < (int)chords.size(); ++i)
        {
            // Chords being moved are left out at their old place and appear only as previews; when
            // copying, the originals stay.
            const bool moving = chordDrag && !copying &&
                                std::find (draggedIndices.begin(), draggedIndices.end(), i) != draggedIndices.end();
            if (!moving)
            {
                paintChordBlock (g, chords[(size_t)i], chordLabels[(size_t)i], false);
                if (!dragging && i == hoveredChord)
                {
                    const auto chip = chordBlockBounds (chords[(size_t)i]);
                    g.setColour (juce::Colours::white.withAlpha (0.35f));
                    g.drawRoundedRectangle ((float)chip.getX() + 0.5f, 2.5f, (float)juce::jmax (chip.getWidth() - 1, 0),
                                            15.0f, 3.0f, 1.0f);
                }
            }
        }
    }
    if (chordDrag)
    {
        // Previews have no cached label and are measured at each paint, which also keeps the
        // numeral right as they pass a scale change.
        for (const auto& preview : previews)
            paintChordBlock (g, preview, measureChordChip (preview), true);
        g.setColour (accent().withAlpha (0.9f));
        g.fillRect ((int)(previewStart * pixelsPerBeat) - 1, 0, 2, chordRowHeight);
    }
}

void HarmonyLane::paintScaleRow (juce::Graphics& g)
{
    const int width = getWidth();
    const int rowHeight = juce::jmax (0, getHeight() - chordRowHeight);
    g.setColour (juce::Colour (0xff2d2d2d));
    g.fillRect (0, chordRowHeight, width, 1);
    const auto projectName = naming.scaleNameOf (Virodad::Harmony::projectScale (projectRoot, projectScaleType));
    g.setFont (hintFont);
    if (scales.empty())
    {
        g.setColour (juce::Colour (0xff666666));
        g.drawText (projectName + " (project scale) - double-click to add a scale change",
                    juce::Rectangle<int> (8, chordRowHeight, width - 16, rowHeight), juce::Justification::centredLeft,
                    true);
    }
    else if (const int firstX = (int)std::round (scales.front().beat * pixelsPerBeat); firstX > 60)
    {
        // The project scale holds until the first change, so it is named there if more than 60
        // pixels are free. The text ends 8 pixels before the marker.
        g.setColour (juce::Colour (0xff666666));
        g.drawText (projectName + " (project scale)", juce::Rectangle<int> (8, chordRowHeight, firstX - 16, rowHeight),
                    juce::Justification::centredLeft, true);
    }
    for (int i = 0; i < (int)scales.size(); ++i)
    {
        auto marker = scaleChangeBounds (i);
        // The stored beat does not change during the drag, so the marker is moved here for drawing
        // alone.
        if (dragging && kind == 2 && i == grabbedIndex)
            marker.setX ((int)std::round (scaleDragBeat * pixelsPerBeat));
        g.setColour (accent());
        g.fillRoundedRectangle (marker.toFloat(), 3.0f);
        if (i == selectedScale || (!dragging && i == hoveredScale))
        {
            g.setColour (juce::Colours::white.withAlpha (i == selectedScale ? 0.9f : 0.4f));
            const juce::Rectangle<float> outline ((float)marker.getX() + 0.5f, (float)marker.getY() + 0.5f,
                                                  (float)marker.getWidth() - 1.0f, (float)marker.getHeight() - 1.0f);
            g.drawRoundedRectangle (outline, 3.0f, i == selectedScale ? 1.5f : 1.0f);
        }
        g.setColour (accent().contrasting (0.9f));
        g.setFont (labelFont);
        g.drawText (scaleLabels[(size_t)i].first, marker, juce::Justification::centred, false);
        g.setColour (accent().brighter (0.3f));
        // Marks the exact beat of the change over the full height of the row, as the width of the
        // marker says nothing about time.
        g.fillRect (marker.getX(), chordRowHeight, 2, rowHeight);
    }
    if (dragging && kind == 2)
    {
        g.setColour (accent().withAlpha (0.9f));
        g.fillRect ((int)(scaleDragBeat * pixelsPerBeat) - 1, chordRowHeight, 2, rowHeight);
    }
}
