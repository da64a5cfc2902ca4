// Track selection, grouped header gestures and the active clip.

#include "arrangement/view/TracksArrangementPanel.h"
#include "arrangement/view/TracksArrangementPanelParts.h"

#include <utility>

namespace Arr = Virodad::Arrangement;

// Reads the selection from the headers' own flags, in ascending track order. selectedTrack is a
// separate value: the one track that single-track commands act on.
std::vector<int> TracksArrangementPanel::selectedTrackIndexes() const
{
    std::vector<int> selection;
    for (int t = 0; t < (int) headers.size(); ++t)
        if (headers[(size_t) t]->selected)
            selection.push_back (t);
    return selection;
}

// A gesture on a selected track acts on the whole selection, one on an unselected track on that
// track alone. With 1, 2 and 5 selected, track 2 gives all three and track 4 gives only itself.
std::vector<int> TracksArrangementPanel::gestureGroupFor (int track) const
{
    const auto selection = selectedTrackIndexes();
    if (selection.size() >= 2 && std::find (selection.begin(), selection.end(), track) != selection.end())
        return selection;
    return {track};
}

namespace
{
// Keeps a header and its lane on the same state and repaints just the one that changed, so callers
// can run it over all tracks cheaply.
void markSelected (TrackInfoComponent& header, TrackLaneComponent& lane, bool selected)
{
    if (header.selected != selected)
    {
        header.selected = selected;
        header.repaint();
    }
    if (lane.selected != selected)
    {
        lane.selected = selected;
        lane.repaint();
    }
}
} // namespace

// Applies a click or a scripted selection. Without flags the track replaces the selection;
// toggleSelection flips it alone; extendSelection takes the range from the anchor. An index out of
// range or a track hidden by the filter changes nothing.
void TracksArrangementPanel::selectTrack (int track, unsigned flags)
{
    if (track < 0 || track >= rows.trackCount() || rows.isTrackHiddenByFilter (track))
        return;
    // The master row and the tracks are never selected together, so the master gives way first.
    markSelected (*masterHeader, *masterLane, false);
    const bool extend = (flags & extendSelection) != 0, toggle = (flags & toggleSelection) != 0;
    // A plain user selection is one undo step with the arming it brings along.
    const bool suppressed = std::exchange (suppressNextSelectionSideEffects, false);
    // Reading the suppress flag also clears it, so it holds back the batch and the arming for one
    // selection. With no receiver for intents there is no batch and no arming either.
    const bool plainClick = ! extend && ! toggle && ! suppressed && onIntent != nullptr;
    if (plainClick)
        send (Arr::BeginBatchIntent{"Track selected"});
    // A missing anchor, or one left over from a longer track list, starts again at this track.
    if (selectionAnchor < 0 || selectionAnchor >= rows.trackCount())
        selectionAnchor = track;
    std::vector<bool> chosen (headers.size(), false);
    for (size_t i = 0; i < headers.size(); ++i)
        chosen[i] = headers[i]->selected;
    if (extend)
    {
        // With both flags the range is added to what was selected, with extend alone it replaces
        // it. Anchor 2 and track 5 select 2 to 5 without the filtered rows. The anchor stays, so
        // the next extend starts from 2 again.
        if (! toggle)
            std::fill (chosen.begin(), chosen.end(), false);
        for (int t = std::min (selectionAnchor, track); t <= std::max (selectionAnchor, track); ++t)
            if (! rows.isTrackHiddenByFilter (t))
                chosen[(size_t) t] = true;
    }
    else if (toggle)
    {
        // The last selected track cannot be toggled off.
        const auto count = std::count (chosen.begin(), chosen.end(), true);
        chosen[(size_t) track] = ! chosen[(size_t) track] || count < 2;
    }
    else
    {
        std::fill (chosen.begin(), chosen.end(), false);
        chosen[(size_t) track] = true;
        selectionAnchor = track;
    }
    if (std::none_of (chosen.begin(), chosen.end(), [] (bool b) { return b; }))
        chosen[(size_t) track] = true;
    std::vector<int> selection;
    for (size_t i = 0; i < chosen.size(); ++i)
    {
        markSelected (*headers[i], *lanes[i], chosen[i]);
        if (chosen[i])
            selection.push_back ((int) i);
    }
    // A track that was just toggled off cannot stay the current one, so the lowest selected track
    // takes over: toggling 3 off in 1, 3, 4 makes 1 current.
    selectedTrack = chosen[(size_t) track] ? track : selection.front();
    send (Arr::SelectTracksIntent{selectedTrack, selection});
    // A frozen track does not record: arming it would only ask to unfreeze it.
    if (plainClick && rows.trackKindAt (track) != Arr::busKind && headers[(size_t) track]->getFreezeState() == 0)
        armOnlyTrack (track);

    // Keep the row in view.
    int top = 0, height = 0;
    // Scrolls just far enough to show the whole row. With 100 to 400 in view, a row from 380 to
    // 440 moves the view to 140. A row without a position leaves the scroll alone.
    if (rows.getRowTopAndHeight (selectedTrack, top, height))
    {
        const auto view = lanesViewport.getViewArea();
        if (top < view.getY())
            lanesViewport.setViewPosition (view.getX(), top);
        else if (top + height > view.getBottom())
            lanesViewport.setViewPosition (view.getX(), std::max (0, top + height - view.getHeight()));
    }
    refreshToolbarState();
    // Closes the batch opened above under the same condition. A return added in between would
    // leave it open.
    if (plainClick)
        send (Arr::EndBatchIntent{});
}

// Header and intent change together, and tracks already in the right state send nothing.
// selectTrack skips this call for a bus or a frozen track, so the armed tracks then stay armed.
void TracksArrangementPanel::armOnlyTrack (int track)
{
    // Recording follows the selected track: the others are disarmed first.
    for (int t = 0; t < rows.trackCount(); ++t)
        if (auto* other = getHeader (t); other != nullptr && t != track && other->isArmed())
        {
            other->setArmed (false);
            send (Arr::SetTrackArmedIntent{t, false, rows.trackIdAt (t)});
        }
    if (auto* header = getHeader (track); header != nullptr && ! header->isArmed())
    {
        header->setArmed (true);
        send (Arr::SetTrackArmedIntent{track, true, rows.trackIdAt (track)});
    }
}

// Makes the master row the selection and reports it with an intent. clearSelection shows the same
// state but sends no intent itself, and also drops the anchor.
void TracksArrangementPanel::deselectAllTracks()
{
    for (size_t i = 0; i < headers.size(); ++i)
        markSelected (*headers[i], *lanes[i], false);
    markSelected (*masterHeader, *masterLane, true);
    selectedTrack = -1;
    refreshToolbarState();
    send (Arr::SelectMasterIntent{});
}

// Shows a selection decided elsewhere; it sends no selection intent and arms nothing. Indexes out
// of range are dropped, and if none is left track 0 steps in.
void TracksArrangementPanel::setSelectedTracks (const std::vector<int>& tracks, int anchor)
{
    std::vector<int> valid;
    for (int t : tracks)
        if (t >= 0 && t < rows.trackCount())
            valid.push_back (t);
    if (valid.empty() && rows.trackCount() > 0)
        valid.push_back (0);
    // The anchor must be one of the selected tracks, otherwise the first valid one is used. With
    // four tracks, {7, 2} and anchor 7 become {2} and anchor 2. With no tracks it is -1.
    if (std::find (valid.begin(), valid.end(), anchor) == valid.end())
        anchor = valid.empty() ? -1 : valid.front();
    selectedTrack = selectionAnchor = anchor;
    markSelected (*masterHeader, *masterLane, false);
    for (size_t i = 0; i < headers.size(); ++i)
        markSelected (*headers[i], *lanes[i], std::find (valid.begin(), valid.end(), (int) i) != valid.end());
    refreshToolbarState();
}

void TracksArrangementPanel::clearSelection()
{
    // The store's "no track": the master row is the selection.
    for (size_t i = 0; i < headers.size(); ++i)
        markSelected (*headers[i], *lanes[i], false);
    markSelected (*masterHeader, *masterLane, true);
    selectedTrack = selectionAnchor = -1;
    refreshToolbarState();
    infoContent->repaint();
    lanesContent->repaint();
}

// A negative index means no track and selects the master row instead.
void TracksArrangementPanel::setSelectedTrack (int track)
{
    if (track < 0)
        clearSelection();
    else
        setSelectedTracks ({track}, track);
}

void TracksArrangementPanel::selectAllClips()
{
    forEachLane ([] (TrackLaneComponent& l) { l.selectAllClips(); });
    refreshToolbarState();
    send (Arr::SelectAllClipsIntent{});
}

// Looks the clip up by its id on each call, so no pointer to it is kept here. Id 0 means there is
// no active clip; a negative track or a missing lane gives null too.
const TrackLaneComponent::ClipVM* TracksArrangementPanel::getActiveClip() const
{
    if (activeContentId == 0)
        return nullptr;
    const auto* lane = getLane (activeContentTrack);
    return activeContentTrack >= 0 && lane != nullptr ? lane->findClip (activeContentId) : nullptr;
}

// Starts from one track and widens to its gesture group. Without a receiver for intents it returns
// early, so the buttons never show a state that nobody was told about.
void TracksArrangementPanel::setHeaderToggleForGesture (int track, bool on, const char* groupLabel, bool solo)
{
    if (track < 0 || track >= rows.trackCount() || ! onIntent)
        return;
    setHeaderToggles (gestureGroupFor (track), on, groupLabel, solo);
}

void TracksArrangementPanel::setHeaderToggles (const std::vector<int>& group, bool on, const char* groupLabel, bool solo)
{
    // Two or more tracks are wrapped in a batch named by groupLabel; a single track goes without
    // one. The count is the same at both ends, so begin and end always pair up.
    if (group.size() >= 2)
        send (Arr::BeginBatchIntent{groupLabel});
    for (int t : group)
    {
        if (t < 0 || t >= (int) headers.size())
            continue;
        // The button is set without notification, so its own click handling does not run as well;
        // the intent below is what reports the change.
        auto& header = *headers[(size_t) t];
        (solo ? header.soloButton : header.muteButton).setToggleState (on, juce::dontSendNotification);
        header.repaint();
        if (solo)
            send (Arr::ToggleTrackSoloIntent{t, on, rows.trackIdAt (t)});
        else
            send (Arr::ToggleTrackMuteIntent{t, on, rows.trackIdAt (t)});
    }
    if (group.size() >= 2)
        send (Arr::EndBatchIntent{});
}

void TracksArrangementPanel::setSoloForGesture (int track, bool on) { setHeaderToggleForGesture (track, on, "Solo tracks", true); }

void TracksArrangementPanel::setMuteForGesture (int track, bool on) { setHeaderToggleForGesture (track, on, "Mute tracks", false); }

void TracksArrangementPanel::resetScroll()
{
    // Both viewports are moved so headers and lanes stay level. The follow state is reset last, so
    // it holds these values whatever the moves may have stored.
    lanesViewport.setViewPosition (0, 0);
    infoViewport.setViewPosition (0, 0);
    followReference = -1;
    userScrolledAway = false;
}
