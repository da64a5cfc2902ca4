// Row operations made at once on the panel (removing, moving, the kind
// filter) and the grouped header gestures over the selected tracks.

#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/TracksArrangementPanelParts.h"

#include <algorithm>

namespace Arr = Virodad::Arrangement;

namespace
{
// The item is erased before it is inserted, which makes "to" its final index: moving 1 to 3 in A B
// C D leaves A C D, then gives A C D B. Both indexes must be valid on entry.
template <typename Vector>
void moveEntry (Vector& v, int from, int to)
{
    auto item = std::move (v[(size_t) from]);
    v.erase (v.begin() + from);
    v.insert (v.begin() + to, std::move (item));
}
} // namespace

// ---- removing and moving rows

void TracksArrangementPanel::removeTrackRow (int track, bool sendIntent)
{
    const int count = rows.trackCount();
    if (track < 0 || track >= count || count <= 1)
        return; // the last track always stays
    // The gesture lists hold track indexes, which would name other rows after the erase. An open
    // batch is also closed here, before the removal is sent.
    endGroupSliderGestures();
    // Read before the erase; afterwards this index names the next row, or none at all.
    const auto id = rows.trackIdAt (track);
    const auto at = (std::ptrdiff_t) track;
    // This moves the four components out of their vectors, so the erases below drop emptied slots
    // and destroy no component that may still be in use.
    retireRowComponents (track);
    headers.erase (headers.begin() + at);
    lanes.erase (lanes.begin() + at);
    infoSplitters.erase (infoSplitters.begin() + at);
    laneSplitters.erase (laneSplitters.begin() + at);
    rows.rows.erase (rows.rows.begin() + at);
    // Rows above the removed one keep their index; those after it have moved up by one and must be
    // told.
    for (int i = track; i < rows.trackCount(); ++i)
    {
        headers[(size_t) i]->setTrackIndex (i);
        lanes[(size_t) i]->trackIndex = i;
        infoSplitters[(size_t) i]->rowIndex = i;
        laneSplitters[(size_t) i]->rowIndex = i;
    }
    // The position counts the tracks above the master row. With 4 tracks and the master at 2,
    // removing track 0 makes it 1, while removing track 3 leaves it at 2. A value above the track
    // count is left alone, since moveRowToDisplayPosition reads it as the end.
    if (track < rows.masterRowPosition && rows.masterRowPosition <= count)
        --rows.masterRowPosition;
    if (activeContentTrack == track)
    {
        activeContentId = 0;
        activeContentTrack = -1;
    }
    else if (activeContentTrack > track)
        --activeContentTrack;
    // A clip held over another row keeps its ghost over the same track.
    if (crossLaneDrag.active && crossLaneDrag.targetTrack == track)
        setCrossLaneDrag ({});
    else if (crossLaneDrag.active && crossLaneDrag.targetTrack > track)
        --crossLaneDrag.targetTrack;
    if (selectionAnchor >= rows.trackCount())
        selectionAnchor = rows.trackCount() - 1;
    // False when removeSelectedTracks has already reported the whole group in one intent. Note
    // that selectedTrack is not adjusted in this method: both remove methods below call
    // reselectAfterRowChange for that.
    if (sendIntent)
        send (Arr::RemoveTrackIntent{track, id});
    updateContentLayout();
}

// Takes the row's components out of their parents but keeps them alive until a later message, so a
// removal started from inside one of them can still return through it. The vectors are left with
// null entries at this index, which the caller must erase before anything walks the rows.
void TracksArrangementPanel::retireRowComponents (int track)
{
    const auto i = (size_t) track;
    juce::Component* const parts[]{headers[i].get(), lanes[i].get(), infoSplitters[i].get(), laneSplitters[i].get()};
    for (auto* c : parts)
        if (auto* parent = c->getParentComponent())
            parent->removeChildComponent (c);
    retiredRows.push_back (std::move (headers[i]));
    retiredRows.push_back (std::move (lanes[i]));
    retiredRows.push_back (std::move (infoSplitters[i]));
    retiredRows.push_back (std::move (laneSplitters[i]));
    // Exactly four entries means this is the first row retired since the last clear. Further rows
    // removed before the callback runs join the same list: three rows make 12 entries, but post
    // one callback that frees them together.
    if (retiredRows.size() == 4)
        juce::MessageManager::callAsync ([self = juce::Component::SafePointer<TracksArrangementPanel> (this)]
                                         {
                                             if (self != nullptr)
                                                 self->retiredRows.clear();
                                         });
}

void TracksArrangementPanel::removeSelectedTracks()
{
    // The last track always stays: at most all but one selected row goes, lowest first.
    auto selected = selectedTrackIndexes();
    if (selected.empty() || rows.trackCount() <= 1)
        return;
    // With 3 rows, all selected, the list is cut to two entries, so rows 0 and 1 go and row 2
    // stays.
    if ((int) selected.size() > rows.trackCount() - 1)
        selected.resize ((size_t) rows.trackCount() - 1);
    // The ids must be collected while the rows still exist. A group is reported here once and its
    // rows then go silently; a single row is reported by removeTrackRow instead.
    if (selected.size() >= 2)
    {
        Arr::RemoveTracksIntent intent;
        intent.trackIndices = selected;
        for (int t : selected)
            intent.trackIds.push_back (rows.trackIdAt (t));
        send (intent);
    }
    // From the highest index down, so the others keep theirs.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        removeTrackRow (*it, selected.size() == 1);
    reselectAfterRowChange (true);
}

void TracksArrangementPanel::removeTrackAndReselect (int track)
{
    removeTrackRow (track, true);
    reselectAfterRowChange (false);
}

// Brings selectedTrack back into range after rows have gone: 4 with 3 rows left becomes 2, and a
// negative value becomes 0. The suppress flag is set just ahead of selectTrack because it is meant
// for that one selection.
void TracksArrangementPanel::reselectAfterRowChange (bool suppressUndoGroup)
{
    const int count = rows.trackCount();
    if (count > 0)
    {
        const int t = selectedTrack < 0 ? 0 : std::min (selectedTrack, count - 1);
        suppressNextSelectionSideEffects = suppressUndoGroup;
        selectTrack (t, 0);
    }
    updateContentLayout();
    refreshToolbarState();
    repaint();
}

// Here "to" is the row's final track index, not a gap between rows. The master's position is not
// touched; moveRowToDisplayPosition sets it before calling.
void TracksArrangementPanel::moveTrackRow (int from, int to)
{
    const int count = rows.trackCount();
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    // Ended while the stored indexes still match the rows they were recorded for.
    endGroupSliderGestures();
    const auto id = rows.trackIdAt (from);
    moveEntry (headers, from, to);
    moveEntry (lanes, from, to);
    moveEntry (infoSplitters, from, to);
    moveEntry (laneSplitters, from, to);
    moveEntry (rows.rows, from, to);
    for (int i = 0; i < count; ++i)
    {
        headers[(size_t) i]->setTrackIndex (i);
        lanes[(size_t) i]->trackIndex = i;
        infoSplitters[(size_t) i]->rowIndex = i;
        laneSplitters[(size_t) i]->rowIndex = i;
    }
    // Indexes that name a track keep naming it.
    const auto follow = [from, to] (int i)
    {
        if (i == from)
            return to;
        // Moving 1 to 3 turns 2 and 3 into 1 and 2; the next test is the mirror case, where moving
        // 3 to 1 turns 1 and 2 into 2 and 3.
        if (from < to && i > from && i <= to)
            return i - 1;
        if (from > to && i >= to && i < from)
            return i + 1;
        // Indexes outside the moved span stay as they are, and so does -1.
        return i;
    };
    selectedTrack = follow (selectedTrack);
    selectionAnchor = follow (selectionAnchor);
    activeContentTrack = follow (activeContentTrack);
    if (crossLaneDrag.active)
        crossLaneDrag.targetTrack = follow (crossLaneDrag.targetTrack);
    send (Arr::MoveTrackIntent{from, to, id});
    updateContentLayout();
    infoContent->repaint();
    lanesContent->repaint();
}

// The position is a gap in the displayed order, counted with the row still in place, and -1 in
// that order is the master row. For 0, 1, master, 2, dropping track 0 at gap 3 gives 1, master, 0,
// 2: the master now has one track above it, and track 0 moves to index 1.
void TracksArrangementPanel::moveRowToDisplayPosition (int track, int position)
{
    auto order = rows.displayOrder();
    const auto found = std::find (order.begin(), order.end(), track);
    if (found == order.end())
        return;
    const int removedAt = (int) (found - order.begin());
    position = juce::jlimit (0, (int) order.size(), position);
    order.erase (found);
    // Taking the row out shifts the gaps after it by one; without this the row would land one
    // place too low.
    if (position > removedAt)
        --position;
    order.insert (order.begin() + std::min (position, (int) order.size()), track);
    const int count = rows.trackCount();
    // The other entries are tracks, so the master's place in the order equals the number of tracks
    // above it.
    const int masterAt = (int) (std::find (order.begin(), order.end(), -1) - order.begin());
    // Moving the master leaves the track indexes alone, so no MoveTrackIntent is sent. The stored
    // position is capped before comparing, so a stored 99 with 4 tracks equals a drop at the end
    // and changes nothing.
    if (track < 0)
    {
        if (masterAt != std::min (rows.masterRowPosition, count))
        {
            rows.masterRowPosition = masterAt;
            updateContentLayout();
            repaint();
        }
        return;
    }
    // Stored before moveTrackRow, whose layout pass already needs the new position.
    rows.masterRowPosition = masterAt;
    int tracksBefore = 0;
    for (int i : order)
    {
        if (i == track)
            break;
        tracksBefore += i >= 0 ? 1 : 0;
    }
    // A row that merely crosses the master keeps its track index. In 0, master, 1, moving track 1
    // to gap 1 gives 0, 1, master: one track still precedes it, so a new layout is enough.
    if (tracksBefore != track)
        moveTrackRow (track, tracksBefore);
    else
    {
        updateContentLayout();
        repaint();
    }
}

// ---- the kind filter

void TracksArrangementPanel::applyTrackFilter (bool selectWithUndo)
{
    updateContentLayout(); // shows and hides the rows by their kind
    int firstVisible = -1;
    for (int t = 0; t < rows.trackCount() && firstVisible < 0; ++t)
        if (! rows.isTrackHiddenByFilter (t))
            firstVisible = t;
    // A negative selectedTrack can mean the master or nothing at all; the master header's own flag
    // tells the two apart.
    const bool trackHidden = selectedTrack >= 0 && rows.isTrackHiddenByFilter (selectedTrack);
    const bool masterHidden = selectedTrack < 0 && masterHeader->selected && ! rows.masterShown();
    if (trackHidden || masterHidden)
    {
        activeContentId = 0;
        activeContentTrack = -1;
        refreshToolbarState();
        clearClipSelection (true);
        if (firstVisible >= 0)
        {
            if (selectWithUndo)
                selectTrack (firstVisible, 0);
            else
                setSelectedTracks ({firstVisible}, firstVisible);
        }
        else if (rows.masterShown())
        {
            if (selectWithUndo)
                deselectAllTracks();
            else
                clearSelection();
        }
    }
    // Not limited to a selection that was just hidden: once the filter leaves no row in view,
    // nothing stays selected or active.
    if (firstVisible < 0 && ! rows.masterShown())
    {
        selectedTrack = -1;
        activeContentId = 0;
        activeContentTrack = -1;
        clearClipSelection (true);
        refreshToolbarState();
    }
    repaint();
}

// ---- grouped volume and pan

void TracksArrangementPanel::beginGroupSliderGesture (int track, bool isPan)
{
    if (track < 0 || track >= rows.trackCount())
        return;
    // Volume and pan keep separate lists of rows with their starting values. Two or more entries
    // mean that a batch is open, and the apply and end methods rely on that same test.
    auto& list = isPan ? panGesture : volumeGesture;
    if (list.size() >= 2)
        send (Arr::EndBatchIntent{}); // a gesture whose end never came
    list.clear();
    for (int t : gestureGroupFor (track))
        if (const auto* header = getHeader (t); header != nullptr && t >= 0)
            list.emplace_back (t, (float) (isPan ? header->panKnob : header->volumeKnob).getValue());
    // The label matches the knob being turned; a lone row opens no batch and sends its values
    // singly.
    if (list.size() >= 2)
        send (Arr::BeginBatchIntent{isPan ? "Set track pan" : "Set track volume"});
}

// Moves the group by the distance the turned knob has gone since the gesture began. Working from
// the starting values keeps the offsets between rows even after one hits its limit: with volumes
// 1.0 and 1.8, turning the first to 1.5 takes the second to 2.0, capped from 2.3, and turning back
// to 1.0 returns it to 1.8.
void TracksArrangementPanel::applyGroupSliderValue (int track, float value, bool isPan)
{
    const auto& list = isPan ? panGesture : volumeGesture;
    if (list.size() < 2)
    {
        sendRowMixValue (track, value, isPan);
        return;
    }
    if (! onIntent)
        return;
    // If the track is not in the list, start stays equal to value, so delta is 0 and the group
    // keeps its starting values.
    float start = value;
    for (const auto& [t, v] : list)
        if (t == track)
            start = v;
    const float delta = value - start;
    for (const auto& [t, v] : list)
    {
        const float moved = isPan ? juce::jlimit (-1.0f, 1.0f, v + delta) : juce::jlimit (0.0f, 2.0f, v + delta);
        // The turned knob already shows its value. The others are set without notification, so
        // that they do not report the change as an edit of their own.
        if (t != track)
            if (auto* header = getHeader (t))
                (isPan ? header->panKnob : header->volumeKnob).setValue (moved, juce::dontSendNotification);
        sendRowMixValue (t, t == track ? value : moved, isPan);
    }
}

// Does nothing when no gesture is running, so methods that change rows can call it without
// checking. Clearing the lists sends later values down the single-row path.
void TracksArrangementPanel::endGroupSliderGestures()
{
    for (auto* list : {&volumeGesture, &panGesture})
    {
        if (list->size() >= 2)
            send (Arr::EndBatchIntent{});
        list->clear();
    }
}

void TracksArrangementPanel::endGroupedEditsBeforeRowCountChange()
{
    // The rows a grouped knob gesture moves may be going: its undo group ends
    // now, even while the store's state is applied, or every later edit would
    // fold into it until the knob is let go.
    const juce::ScopedValueSetter<bool> sending (applyingViewModel, false);
    // The setter restores the flag's earlier value on return, so only the end of the batch goes
    // out while it is lowered.
    endGroupSliderGestures();
}

// Drops the value when the index names no track, which includes -1 for the master.
void TracksArrangementPanel::sendRowMixValue (int track, float value, bool isPan)
{
    if (track < 0 || track >= rows.trackCount())
        return;
    if (isPan)
        send (Arr::SetTrackPanIntent{track, value, rows.trackIdAt (track)});
    else
        send (Arr::SetTrackVolumeIntent{track, value, rows.trackIdAt (track)});
}

// ---- icon, colour and automation on the row's group

void TracksArrangementPanel::setIconForSelection (int track, const juce::String& icon)
{
    if (track < 0 || track >= rows.trackCount())
        return;
    // The pressed row is added to the selection rather than replacing it: with rows 1 and 2
    // selected, an icon set on row 4 changes all three.
    auto targets = selectedTrackIndexes();
    if (std::find (targets.begin(), targets.end(), track) == targets.end())
        targets.push_back (track);
    for (int t : targets)
    {
        auto& header = *headers[(size_t) t];
        header.setIconName (icon);
        header.repaint();
        send (Arr::SetTrackIconIntent{t, icon, rows.trackIdAt (t)});
    }
}

void TracksArrangementPanel::requestColourForGesture (int track, juce::Rectangle<int> area)
{
    if (track < 0 || track >= rows.trackCount())
        return;
    const auto group = gestureGroupFor (track);
    if (group.size() == 1)
        send (Arr::ShowTrackColourPickerIntent{track, area, rows.trackIdAt (track)});
    else
        send (Arr::ShowMultiTrackColourPickerIntent{group, area});
}

// ---- clip selection across the lanes

std::vector<TrackLaneComponent::SelectedDragItem> TracksArrangementPanel::selectedClipEntries() const
{
    std::vector<TrackLaneComponent::SelectedDragItem> items;
    const auto add = [&items] (const TrackLaneComponent& l)
    {
        // The last field is true when the clip names a different content as its source: content 7
        // with source 5 gives true, with source 0 or 7 false.
        for (const auto& c : l.getClips())
            if (c.selected)
                items.push_back ({l.trackIndex, c.startBeat, c.contentId, c.kind, c.lengthBeats,
                                  c.sourceContentId != 0 && c.sourceContentId != c.contentId});
    };
    for (const auto& l : lanes)
        add (*l);
    // The master lane is not part of the lanes vector, so it has to be added separately, and its
    // clips come last.
    add (*masterLane);
    return items;
}

// An empty rectangle takes in no clip, so the lanes drop their selection. Reporting the result is
// left to commitClipSelection.
void TracksArrangementPanel::clearAllLaneClipSelections()
{
    forEachLane ([] (TrackLaneComponent& l) { l.selectClipsInRect ({}, true); });
    refreshToolbarState();
}

// The lanes' own selected flags are the source here: the whole set is sent, not the difference,
// and an empty set goes out as a deselect intent.
void TracksArrangementPanel::commitClipSelection()
{
    std::vector<juce::int64> ids;
    for (const auto& entry : selectedClipEntries())
        ids.push_back (entry.clipId);
    refreshToolbarState();
    if (ids.empty())
        send (Arr::DeselectAllClipsIntent{});
    else
        send (Arr::SelectClipsIntent{ids});
}

// The answer is true whether or not focus was taken. The isShowing test matters because JUCE
// expects a component to be on screen when it grabs the keyboard focus.
bool TracksArrangementPanel::focusIfAlive (const juce::Component::SafePointer<TracksArrangementPanel>& panel)
{
    if (panel != nullptr && panel->isShowing())
        panel->grabKeyboardFocus();
    return true;
}
