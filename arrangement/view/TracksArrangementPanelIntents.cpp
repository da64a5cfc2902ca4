// What leaves the panel (every gesture as one intent) and what comes in
// (the presenter's timeline and view model).

#include "arrangement/view/OpaqueComponentCache.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/RulerLaneStack.h"

#include "arrangement/view/ArrangementGrid.h"
#include "arrangement/view/TracksArrangementPanelParts.h"
#include "engine/AutomationTargets.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

#include <algorithm>
#include <cmath>

namespace Arr = Virodad::Arrangement;

namespace
{
// T is deduced from target as a plain type, so value binds only to a temporary or to something
// moved in. The result tells whether target changed, which callers use to avoid needless
// refreshes.
template <typename T>
bool assignIfDifferent (T& target, T&& value)
{
    if (target == value)
        return false;
    target = std::move (value);
    return true;
}

// Whether one of the track's clips is selected, and the lanes such a clip shows.
bool giveHeaderSelectedClip (TrackInfoComponent& header, const Arr::TrackClipsVM& entry)
{
    bool selected = false;
    // A set, so two selected clips that show the same parameter give one entry.
    std::set<juce::String> shown;
    for (const auto& clip : entry.clips)
    {
        if (! clip.selected)
            continue;
        selected = true;
        if (clip.clipAutomation != nullptr)
            for (const auto& lane : *clip.clipAutomation)
                if (lane.enabled && lane.parameterId.isNotEmpty())
                    shown.insert (lane.parameterId);
    }
    const bool changed = header.hasSelectedClip != selected;
    header.hasSelectedClip = selected;
    // The assignment stands to the left of || on purpose. The other way round, a changed selection
    // flag would cut the evaluation short and the header would keep the old lane ids.
    return assignIfDifferent (header.visibleClipLaneIds, std::move (shown)) || changed;
}
} // namespace

// ---- the lanes' and headers' callbacks

void TracksArrangementPanel::collectSnapCandidates (const std::vector<juce::int64>& ids, std::vector<double>& edges)
{
    // Clip edges are offered within the visible range plus 9 px on both sides. At 30 pixels per
    // beat that margin is 0.3 beats: a scroll position of 300 and a view 600 px wide give beats
    // 9.7 to 30.3.
    const double margin = 9.0 / pixelsPerBeat;
    const double from = std::max (0.0, getScrollX() / pixelsPerBeat - margin);
    const double to = (getScrollX() + lanesViewport.getMaximumVisibleWidth()) / pixelsPerBeat + margin;
    forEachLane ([&] (TrackLaneComponent& l) { l.collectClipEdges (from, to, ids, edges); });
}

void TracksArrangementPanel::wireLane (TrackLaneComponent& lane)
{
    // The lane receives a pointer to the panel's own tile cache, so the panel must outlive its
    // lanes. The same holds for the callbacks below, which capture the panel.
    lane.tileCache = &laneTiles;
    lane.tintStrength = laneTintStrength;
    // A plain pointer is enough, as the one callback that captures it is stored in that same lane.
    auto* l = &lane;
    // Clips never land on a bus row: over one the clip stays in its own row.
    lane.trackIndexAtY = [this, l] (int y)
    {
        // The lane reports y from its own top edge, so its position in the content is added before
        // the row is looked up. The lane's index is read at the call, not captured, because rows
        // can be renumbered.
        const int r = rows.trackIndexAtY (l->getY() + y);
        return r >= 0 && rows.trackKindAt (r) == Arr::busKind ? l->trackIndex : r;
    };
    lane.collectSnapBeats = [this] (const std::vector<juce::int64>& ids, std::vector<double>& edges)
    { collectSnapCandidates (ids, edges); };
    lane.onClearClipSelection = [this] { clearAllLaneClipSelections(); };
    lane.onClipSelectionChanged = [this] { commitClipSelection(); };
    // Without a lock service the state is -1.
    lane.getCollabLockState = [this] (const juce::String& scope)
    { return getResourceLockState ? getResourceLockState (scope) : -1; };
    lane.onSetCollabLock = [this] (const juce::String& scope, bool lock)
    {
        if (requestResourceLock)
            requestResourceLock (scope, lock);
    };
    // With no permission service set, everything may be edited. That is the opposite default to
    // the menu queries in wireLaneMenus, where a missing service answers no.
    lane.canEditCollabItem = [this] (const juce::String& scope) { return ! canEditResource || canEditResource (scope); };
    // The track selection moves first and the toolbar is refreshed last, when it can read the new
    // selection and the active clip. A press on a clip of the master row (-1) leaves the track
    // selection alone.
    lane.onClipPressed = [this] (int track, juce::int64 id)
    {
        if (track >= 0 && track != selectedTrack)
            setSelectedTrack (track);
        setActiveContent (id);
        send (Arr::SelectClipIntent{track, id});
        refreshToolbarState();
    };
    // A press on the master row (-1) clears the track selection. Shift and Ctrl or Command are
    // independent flags, so both can be passed together.
    lane.onTrackPressed = [this] (int track, juce::ModifierKeys mods)
    {
        if (track < 0)
            deselectAllTracks();
        else
            selectTrack (track, (mods.isShiftDown() ? extendSelection : 0u)
                                    | (mods.isCtrlDown() || mods.isCommandDown() ? toggleSelection : 0u));
    };
    lane.onClipDragPreview = [this] (int track, juce::int64 id, int target, double beat)
    {
        // The other selected clips follow into other rows only onto the same kind of track.
        const bool otherRow = id != 0 && isTrackRow (target) && isTrackRow (track) && target != track;
        // During a group drag, going from row 2 to row 5 gives an offset of 3 if both are of the
        // same kind and 0 otherwise. The offset is set here and the beat in onMultiDragMoved.
        if (multiLaneDrag.active)
            multiLaneDrag.rowOffset = otherRow && rows.rows[(size_t) target].kind == rows.rows[(size_t) track].kind
                                          ? target - track
                                          : 0;
        // One clip's ghost in another row (a group paints its own); the source lane draws the clip.
        const auto* source = getLane (track);
        const auto* clip = source != nullptr ? source->findClip (id) : nullptr;
        // Starts as no drag at all. If the clip is gone, the pointer is back in the source row or
        // a group is being dragged, this empty value goes to setCrossLaneDrag and takes the ghost
        // away.
        CrossLaneDrag next;
        if (clip != nullptr && ! multiLaneDrag.active && target != track && getLane (target) != nullptr)
        {
            // The second value says whether the two rows are of the same kind. A ghost is set up
            // in either case, so a row that does not match can still be shown as such.
            next = {true, isTrackRow (target) && isTrackRow (track) && rows.trackKindAt (track) == rows.trackKindAt (target),
                    target, beat, *clip};
            // Changes the copy held for the ghost; the clip in the source lane keeps its start.
            next.clip.startBeat = beat;
        }
        setCrossLaneDrag (next);
    };
    lane.onMoveClip = [this] (int track, juce::int64 id, int target, double beat)
    {
        // A target of -1 is the master row and is let through. Anything outside the rows is
        // dropped without an intent.
        if (target < -1 || target >= rows.trackCount())
            return;
        // A move within the row and a move to another row are different intents, though they carry
        // the same values.
        if (target == track)
            send (Arr::MoveClipIntent{track, id, target, beat});
        else
            send (Arr::MoveClipToTrackIntent{track, id, target, beat});
    };
    lane.onMoveGroupClip = [this] (int track, juce::int64 id, int target, double beat)
    { send (Arr::MoveClipIntent{track, id, target, beat}); };
    // Copies the handler as it stands at this moment, so it has to come after onMoveClip is set.
    // onCopySelectionClip depends on onCopyClipTo in the same way.
    lane.onMoveSelectionClip = lane.onMoveClip;
    lane.onCopyClipTo = [this] (int track, juce::int64 id, int target, double beat, bool alias)
    {
        if (target < -1 || target >= rows.trackCount())
            return;
        send (Arr::DuplicateClipIntent{track, id, target, beat, alias});
    };
    lane.onCopySelectionClip = lane.onCopyClipTo;
    // One undo entry for all clips of a multi-clip move or copy.
    lane.onMoveClipsBegin = [this] { send (Arr::BeginBatchIntent{"Move clips"}); };
    lane.onCopyClipsBegin = [this] { send (Arr::BeginBatchIntent{"Clone clips"}); };
    // Both kinds of batch close with the same intent. Each begin needs its end, or later edits
    // would join the open undo entry.
    lane.onMoveClipsEnd = lane.onCopyClipsEnd = [this] { send (Arr::EndBatchIntent{}); };
    lane.onMultiDragStarted = [this] (const std::vector<TrackLaneComponent::SelectedDragItem>& items)
    {
        // Begins with both offsets at zero. The lanes are told as well, since the group's ghosts
        // are painted by the panel and not by the lane the drag started in.
        multiLaneDrag = {true, items, 0.0, 0};
        forEachLane ([] (TrackLaneComponent& other) { other.setGroupDragActive (true); });
        repaint();
    };
    lane.onMultiDragMoved = [this] (double beatOffset)
    {
        // A move that arrives after the drag has ended must not bring the offset back to life.
        if (! multiLaneDrag.active)
            return;
        multiLaneDrag.beatOffset = beatOffset;
        lanesContent->repaint();
    };
    lane.onMultiDragEnded = [this]
    {
        // Undoes the start in full: the stored items and offsets go, and the lanes leave group
        // mode before the repaint.
        multiLaneDrag = {};
        forEachLane ([] (TrackLaneComponent& other) { other.setGroupDragActive (false); });
        repaint();
    };
    // The two ends are not alike. A clip may come from the master row, so from can be -1, but to
    // has to be a real track row.
    lane.canMoveClipBetweenTracks = [this] (int from, int to)
    {
        // The master row (-1) counts as a bus.
        return from >= -1 && from < rows.trackCount() && to >= 0 && to < rows.trackCount()
               && rows.trackKindAt (from) == rows.trackKindAt (to);
    };
    // Sends the complete geometry while the gesture runs. The commits for resize, gain and fades
    // below carry just the track and the clip, so they rely on the last preview having been sent.
    lane.onClipGesturePreview = [this] (int track, juce::int64 id, const TrackLaneComponent::ClipGestureGeometry& g)
    {
        send (Arr::PreviewClipEditIntent{track, id, g.startBeat, g.lengthBeats, g.contentStartOffset, g.fadeInBeats,
                                          g.fadeOutBeats, g.fadeInCurveY, g.fadeOutCurveY, g.sampleGain,
                                          g.loopLengthBeats});
    };
    // The three numbers are ignored, because the preview has already delivered them.
    lane.onClipGeometryCommitted = [this] (int track, juce::int64 id, double, double, double)
    {
        send (Arr::CommitClipResizeIntent{track, id});
    };
    lane.onClipGainCommitted = [this] (int track, juce::int64 id, float)
    { send (Arr::CommitSampleClipEditIntent{track, id}); };
    lane.onClipFadesCommitted = [this] (int track, juce::int64 id) { send (Arr::CommitClipFadesIntent{track, id}); };
    // Stretching has no part in the preview values, so its commit brings the ratio and the side
    // along.
    lane.onClipStretchCommitted = [this] (int track, juce::int64 id, double ratio, bool fromLeft)
    { send (Arr::StretchSampleClipIntent{track, id, ratio, fromLeft}); };
    lane.onSplitClip = [this] (int track, juce::int64 id, double beat, bool all)
    {
        send (Arr::SplitClipIntent{track, id, beat, all});
    };
    lane.onClipDoubleClicked = [this] (int track, juce::int64 id)
    {
        send (Arr::OpenClipIntent{track, id});
    };
    lane.onAudioFileDropped = [this] (int track, const juce::File& file, double beat)
    { sendDrop (Arr::DropSampleOnTrackIntent{track, file.getFullPathName(), beat}); };
    lane.onMidiFileDropped = [this] (int track, const juce::File& file, double beat)
    { sendDrop (Arr::DropMidiFileOnTrackIntent{track, file.getFullPathName(), beat}); };
    lane.onClipFileDropped = [this] (int track, const juce::File& file, double beat)
    { sendDrop (Arr::DropClipFileOnTrackIntent{track, file, beat}); };
    // Several files at once make tracks, at the beat on the panel's grid.
    lane.onFilesDropped = [this] (const juce::StringArray& paths, double beat)
    { handleFilesDroppedAtBeat (paths, snapBeat (beat)); };
    lane.onAddClipAt = [this] (int track, double beat)
    {
        // The new clip's track is the one the user works on next.
        selectTrack (track, 0);
        send (Arr::AddClipAtBeatIntent{track, beat});
    };
    wireLaneMenus (lane);
    wireCommonLaneCallbacks (lane);
}

void TracksArrangementPanel::wireLaneMenus (TrackLaneComponent& lane)
{
    lane.getSelectedDragItems = [this] { return selectedClipEntries(); };
    // This and the other queries of this kind join the test for a set callback with its answer, so
    // a service nobody provides reads as no.
    lane.hasClipboardClip = [this] { return hasClipInClipboard && hasClipInClipboard(); };
    lane.canTranscribeAudio = [this] { return canTranscribeAudio && canTranscribeAudio(); };
    lane.canChooseModulatorSource = [this] (int track)
    { return hasModulatorSources && hasModulatorSources (track); };
    lane.isTrackFrozen = [this] (int track) { return isTrackFrozen && isTrackFrozen (track); };
    lane.getSelectedTrackCount = [this] { return (int) selectedTrackIndexes().size(); };
    // The selection is fetched each time the menu asks, not captured when the lane is wired, so it
    // matches what is selected at that moment.
    lane.getSelectedTrackIndices = [this] { return selectedTrackIndexes(); };
    lane.onDeleteSelectedTracks = [this] { removeSelectedTracks(); };
    lane.onReplaceInstrument = [this] (int track, juce::Rectangle<int> at)
    { send (Arr::ShowInstrumentChooserIntent{track, at, rows.trackIdAt (track)}); };
    // The index is where the track stands now and the id says which track it is; both are sent.
    lane.onChooseModulatorSource = [this] (int track, juce::Rectangle<int> at)
    { send (Arr::ShowModulatorSourceMenuIntent{track, at, rows.trackIdAt (track)}); };
    lane.onPasteClip = [this] (int track, double beat) { send (Arr::PasteClipsIntent{track, beat}); };
    lane.onPasteClipAsAlias = [this] (int track, double beat) { send (Arr::PasteClipsAsAliasIntent{track, beat}); };
    lane.onLoadClipFromFile = [this] (int track, double beat) { send (Arr::LoadClipFromFileIntent{track, beat}); };
    lane.onExportTrackAsAudio = [this] (int track) { send (Arr::ExportTrackIntent{track}); };
    lane.onFreezeTracks = [this] (const std::vector<int>& tracks) { send (Arr::FreezeTracksIntent{tracks}); };
    lane.onUnfreezeTracks = [this] (const std::vector<int>& tracks) { send (Arr::UnfreezeTracksIntent{tracks}); };
    // The intent's flag has the opposite sense to the lane's argument: toNewTrack true is sent as
    // false.
    lane.onBounceTrack = [this] (int track, bool toNewTrack) { send (Arr::BounceTrackIntent{track, ! toNewTrack}); };
    // Goes through the panel rather than straight to an intent, because a selection has to be
    // chosen for the rows that remain.
    lane.onDeleteTrack = [this] (int track) { removeTrackAndReselect (track); };
    lane.onDeleteClip = [this] (int track, juce::int64 id) { send (Arr::DeleteClipIntent{track, id}); };
    lane.onDeleteSelectedClips = [this] { deleteSelectedClips(); };
    lane.onSplitSelectedClips = [this] { send (Arr::SplitSelectedClipsAtPlayheadIntent{}); };
    lane.onMergeClips = [this] (int track) { send (Arr::MergeSelectedClipsIntent{track}); };
    // Cut and copy work on the selected clips, so the clip the menu was opened on is not passed
    // along.
    lane.onCutClip = [this] (int, juce::int64) { send (Arr::CutClipsIntent{}); };
    lane.onCopyClip = [this] (int, juce::int64) { send (Arr::CopyClipsIntent{}); };
    lane.onRenameClip = [this] (int track, juce::int64 id) { send (Arr::PromptRenameClipIntent{track, id}); };
    lane.onFitClipToContent = [this] (int track, juce::int64 id) { send (Arr::FitClipLengthIntent{track, id}); };
    lane.onConvertAliasClips = [this] (const std::vector<juce::int64>& ids) { send (Arr::ConvertAliasClipsIntent{ids}); };
    lane.onToggleClipLoop = [this] (int track, juce::int64 id, double contentBeats, bool loopWasDisabled)
    { send (Arr::SetClipLoopIntent{track, id, contentBeats, loopWasDisabled}); };
    lane.onDetectChords = [this] (int track, juce::int64 id) { send (Arr::DetectChordsIntent{track, id}); };
    lane.onSaveClipAs = [this] (int track, juce::int64 id) { send (Arr::SaveClipAsIntent{track, id}); };
    lane.onShowClipInfo = [this] (int track, juce::int64 id) { send (Arr::ShowClipInfoIntent{track, id}); };
    lane.onExportClipAsMidi = [this] (int, juce::int64 id) { send (Arr::ExportClipsAsMidiIntent{id}); };
    lane.onExtractStems = [this] (int track, juce::int64 id) { send (Arr::ExtractStemsIntent{track, id}); };
    lane.onCreatePianoRollTrack = [this] (int track, juce::int64 id) { send (Arr::ConvertClipToNotesIntent{track, id}); };
}

void TracksArrangementPanel::setAutomationLaneSize (int size)
{
    // Limited to 0 to 2 because the number is cast to an enum on the next line; 5 becomes 2.
    automationLaneSize = juce::jlimit (0, 2, size);
    // A static member, so the size holds for every lane in the program, not just those of this
    // panel. The lanes then need nothing but a repaint.
    TrackLaneComponent::automationLaneSize = static_cast<Virodad::AutomationLaneSize> (automationLaneSize);
    forEachLane ([] (TrackLaneComponent& lane) { lane.repaint(); });
}

namespace
{
// A header acts for the row it is the header of: a stale index (its row gone
// or moved) names another track, so its calls are dropped.
bool headerOwnsRow (const std::vector<std::unique_ptr<TrackInfoComponent>>& headers, const TrackInfoComponent* master,
                    int trackCount, const TrackInfoComponent* self, int track)
{
    // Index -1 belongs to the master header alone; any other negative index fails the range test
    // below.
    if (track == -1)
        return self == master;
    // The index is checked against both the row count and the header list, which can differ while
    // rows are being added or removed. If a header made for row 3 moves up to row 2, a call from
    // it with 3 finds another header there, or none, and is refused.
    return track >= 0 && track < trackCount && track < (int) headers.size() && headers[(size_t) track].get() == self;
}

// For callbacks that pass no track index. Only addresses are compared and self is never read, so a
// header already taken off the list does no harm here.
bool headerListed (const std::vector<std::unique_ptr<TrackInfoComponent>>& headers, const TrackInfoComponent* master,
                   const TrackInfoComponent* self)
{
    return self == master
           || std::any_of (headers.begin(), headers.end(), [self] (const auto& h) { return h.get() == self; });
}
} // namespace

void TracksArrangementPanel::wireHeader (TrackInfoComponent& header)
{
    // The header's address serves as its identity in the checks below. The index arrives with each
    // call and can be out of date.
    const auto* self = &header;
    const auto owns = [this, self] (int track)
    { return headerOwnsRow (headers, masterHeader.get(), rows.trackCount(), self, track); };
    // Looser than owns: it asks whether the header is still in use at all, not which row it
    // belongs to.
    const auto listed = [this, self] { return headerListed (headers, masterHeader.get(), self); };
    header.setStripMeterMode (meterMode);
    header.onStripMeterModeChanged = [this] (Virodad::StripMeterMode mode) { send (Arr::SetStripMeterModeIntent{mode}); };
    // Headers are translucent over the column's plain fill of the rows: kept as opaque pictures.
    header.setCachedComponentImage (
        new OpaqueComponentCache (header, [] { return ThemePalette::instance().app.tracks.infoBg; }));
    // Index -1 passes owns for the master header, which is why the callbacks here branch on track
    // < 0 after the ownership test.
    header.onSelect = [this, owns] (int track, juce::ModifierKeys mods)
    {
        if (! owns (track))
            return;
        if (track < 0)
            deselectAllTracks();
        else
            selectTrack (track, (mods.isShiftDown() ? extendSelection : 0u)
                                    | (mods.isCtrlDown() || mods.isCommandDown() ? toggleSelection : 0u));
    };
    // Goes through the gesture method rather than a plain intent, as a click on one row of a
    // selection can apply to the other selected rows too.
    header.onSoloChanged = [this, owns] (int track, bool solo)
    {
        if (owns (track))
            setSoloForGesture (track, solo);
    };
    // The header's menu acts on the whole selection when its row is part of one.
    header.getSelectedTrackCount = [this, listed] { return listed() ? (int) selectedTrackIndexes().size() : 0; };
    header.getSelectedTrackIndices = [this, listed] { return listed() ? selectedTrackIndexes() : std::vector<int>{}; };
    header.onDeleteSelectedTracks = [this, listed]
    {
        if (listed())
            removeSelectedTracks();
    };
    // The master has only a toggle, so the requested value is not used for it. Track rows receive
    // the value itself.
    header.onMuteChanged = [this, owns] (int track, bool mute)
    {
        if (! owns (track))
            return;
        if (track < 0)
            send (Arr::ToggleMasterMuteIntent{});
        else
            setMuteForGesture (track, mute);
    };
    // The master row keeps its collapsed state apart from the track rows, so it has its own
    // method.
    header.onSetCollapsed = [this, owns] (int track, bool collapsed)
    {
        if (! owns (track))
            return;
        if (track < 0)
            setMasterCollapsed (collapsed);
        else
            setTrackCollapsed (track, collapsed, true);
    };
    // The last argument of applyGroupSliderValue picks the control: false is volume, true is pan.
    // The master is never part of a group and sends its value directly.
    header.onVolumeChanged = [this, owns] (int track, float volume)
    {
        if (! owns (track))
            return;
        if (track < 0)
            send (Arr::SetMasterVolumeIntent{volume});
        else
            applyGroupSliderValue (track, volume, false);
    };
    header.onPanChanged = [this, owns] (int track, float pan)
    {
        if (! owns (track))
            return;
        if (track < 0)
            send (Arr::SetMasterPanIntent{pan});
        else
            applyGroupSliderValue (track, pan, true);
    };
    // A knob drag selects its row unless it is part of the selection, then
    // moves the row's gesture group as one.
    const auto beginKnobGesture = [this] (int track, bool isPan)
    {
        const auto* h = getHeader (track);
        if (h == nullptr)
            return;
        // A row that is already selected keeps the selection as it is. Otherwise, dragging the
        // knob of one of three selected rows would reduce the selection to that row and the other
        // two would not follow.
        if (! h->selected)
        {
            // The gesture callback brings no modifier keys, so their state is read at this moment.
            const auto mods = juce::ModifierKeys::getCurrentModifiers();
            if (track < 0)
                deselectAllTracks();
            else
                selectTrack (track, (mods.isShiftDown() ? extendSelection : 0u)
                                        | (mods.isCtrlDown() || mods.isCommandDown() ? toggleSelection : 0u));
        }
        // Begun after the selection has settled, so that the group matches the rows now selected.
        beginGroupSliderGesture (track, isPan);
    };
    // beginKnobGesture is a local, so it is captured by value; these callbacks live on after
    // wireHeader returns.
    header.onVolumeGestureStart = [beginKnobGesture, owns] (int track)
    {
        if (owns (track))
            beginKnobGesture (track, false);
    };
    header.onPanGestureStart = [beginKnobGesture, owns] (int track)
    {
        if (owns (track))
            beginKnobGesture (track, true);
    };
    // One ending serves both knobs, since endGroupSliderGestures takes neither a row nor a
    // control.
    header.onVolumeGestureEnd = header.onPanGestureEnd = [this, owns] (int track)
    {
        if (owns (track))
            endGroupSliderGestures();
    };
    // The modifier keys are passed on, because they can change what arming a row does to the
    // others.
    header.onArmToggled = [this, owns] (int track, bool armed, juce::ModifierKeys mods)
    {
        if (owns (track))
            setArmForGesture (track, armed, mods);
    };
    header.onMonitorChanged = [this, owns] (int track, bool monitor)
    {
        if (owns (track))
            setMonitorForGesture (track, monitor);
    };
    // A header's picker gives its icon to the whole selection when its track is part of it.
    header.onIconChosen = [this, owns] (int track, const juce::String& icon)
    {
        if (track < 0 || ! owns (track))
            return;
        // A group of one is the track alone, so the selection's method is used from two rows up.
        // The single intent names the track by its id as well.
        if (gestureGroupFor (track).size() >= 2)
            setIconForSelection (track, icon);
        else
            send (Arr::SetTrackIconIntent{track, icon, rows.trackIdAt (track)});
    };
    header.onColourStripClicked = [this, owns] (int track, juce::Rectangle<int> area)
    {
        if (! owns (track))
            return;
        // The master's colour has its own intent; a track row's request goes through the gesture
        // method, which can include the selection.
        if (track < 0)
            send (Arr::ShowMasterColourPickerIntent{area});
        else
            requestColourForGesture (track, area);
    };
    // Dragging a header reorders the rows; the info column draws where it lands.
    header.dropIndexForY = [this] (int y)
    {
        const int position = rows.displayPositionAtY (y);
        // Called throughout the drag, so the column is repainted only when the landing position
        // changes. The value -1 means no drag is in progress.
        if (position != rowDropPosition)
        {
            rowDropPosition = position;
            infoContent->repaint();
        }
        return position;
    };
    header.onReorder = [this, owns] (int track, int position)
    {
        // The landing mark is removed before the ownership test, so it disappears even when the
        // dragged row has gone in the meantime.
        rowDropPosition = -1;
        infoContent->repaint();
        if (owns (track))
            moveRowToDisplayPosition (track, position);
    };
    // A stale header, or a panel without the parameter service, gets an empty list rather than
    // another row's parameters.
    header.getAutomatableParams = [this, owns] (int track)
    {
        return owns (track) && getAutomatableParameters ? getAutomatableParameters (track)
                                                        : std::vector<Virodad::AutomatableParam>{};
    };
    header.onShowTrackAutomationLane = [this, owns] (int track, const juce::String& id)
    {
        if (owns (track))
            send (Arr::ShowAutomationLaneIntent{track, id});
    };
    header.onShowClipAutomationLane = [this, owns] (int track, const juce::String& id)
    {
        if (owns (track))
            send (Arr::ShowClipAutomationLaneIntent{track, id});
    };
    // Works for the master too, since owns accepts -1 from the master header.
    header.onSetAutomationLanesVisible = [this, owns] (int track, bool show)
    {
        if (owns (track))
            setRowAutomationShown (track, show);
    };
    header.onAddMidiCcAutomation = [this] (int track) { send (Arr::PromptMidiCcLaneIntent{track}); };
    header.onSaveTrackPreset = [this, owns] (int track, juce::Rectangle<int> screenAnchor)
    {
        if (owns (track))
            send (Arr::ShowTrackPresetSavePopupIntent{track, screenAnchor, rows.trackIdAt (track)});
    };
    // The presets are listed anew on each call, so the count follows files added or removed while
    // the panel is open.
    header.getTrackPresetCount = [] { return (int) Virodad::TrackPresetManager::listPresets().size(); };
    // The track is named by its id as well.
    header.onLoadTrackPreset = [this, owns] (int track, const juce::File& file)
    {
        // owns lets -1 through for the master header, so calls that make sense only for a track
        // test track >= 0 as well. The same test appears in the name, rename, input and panner
        // callbacks below.
        if (track >= 0 && owns (track))
            send (Arr::LoadTrackPresetIntent{track, file, rows.trackIdAt (track)});
    };
    header.onOpenRack = [this, owns] (int track)
    {
        if (! owns (track))
            return;
        // The master's rack needs no index or id, because there is one master.
        if (track < 0)
            send (Arr::ShowMasterRackIntent{});
        else
            send (Arr::ShowTrackInRackIntent{track, rows.trackIdAt (track)});
    };
    // A click on the name also brings an instrument's rack forward.
    header.onNameClicked = [this, owns] (int track)
    {
        if (track >= 0 && owns (track) && onIntent != nullptr)
            send (Arr::SelectTrackIntent{track, rows.trackIdAt (track)});
    };
    header.onRenamed = [this, owns] (int track, const juce::String& name)
    {
        if (track >= 0 && owns (track))
            send (Arr::SetTrackNameIntent{track, name, rows.trackIdAt (track)});
    };
    header.onShowMidiInputMenu = [this, owns] (int track, juce::Rectangle<int> area)
    {
        if (track >= 0 && owns (track))
            send (Arr::ShowMidiInputMenuIntent{track, area, rows.trackIdAt (track)});
    };
    header.onShowAudioInputMenu = [this, owns] (int track, juce::Rectangle<int> area)
    {
        if (track >= 0 && owns (track))
            send (Arr::ShowAudioInputMenuIntent{track, area, rows.trackIdAt (track)});
    };
    header.onShowSurroundPanner = [this, owns] (int track, juce::Rectangle<int> area)
    {
        if (track >= 0 && owns (track))
            send (Arr::ShowSurroundPanPopupIntent{track, area, rows.trackIdAt (track)});
    };
    wireHeaderMenu (header);
}

// The services of the header's context menu.
void TracksArrangementPanel::wireHeaderMenu (TrackInfoComponent& header)
{
    const auto* self = &header;
    // Stricter than the check of the same name in wireHeader: the master's -1 is refused here, so
    // the callbacks below need no test of their own.
    const auto owns = [this, self] (int track)
    { return track >= 0 && headerOwnsRow (headers, masterHeader.get(), rows.trackCount(), self, track); };
    header.onReplaceInstrument = [this, owns] (int track, juce::Rectangle<int> at)
    {
        if (owns (track))
            send (Arr::ShowInstrumentChooserIntent{track, at, rows.trackIdAt (track)});
    };
    header.onChooseModulatorSource = [this, owns] (int track, juce::Rectangle<int> at)
    {
        if (owns (track))
            send (Arr::ShowModulatorSourceMenuIntent{track, at, rows.trackIdAt (track)});
    };
    header.supportsModulatorSource = [this] (int track) { return hasModulatorSources && hasModulatorSources (track); };
    // Takes the same route as a click on the colour strip, so both ways of changing the colour
    // treat the selection alike.
    header.onChangeSelectedTracksColour = [this, owns] (int track, juce::Rectangle<int> at)
    {
        if (owns (track))
            requestColourForGesture (track, at);
    };
    header.onDuplicateTrack = [this, owns] (int track)
    {
        if (owns (track))
            send (Arr::DuplicateTrackIntent{track, rows.trackIdAt (track)});
    };
    // The header's modes are the presenter's: 0 reset, 1 ms, 2 samples, 3 MIDI playback offset.
    header.onLatencyCommand = [this, owns] (int track, int mode)
    {
        if (owns (track))
            send (Arr::PromptTrackTimingIntent{track, mode, rows.trackIdAt (track)});
    };
    header.onToggleCollapseAll = [this] { send (Arr::ToggleAllTracksCollapsedIntent{}); };
    header.areAllTracksCollapsed = [this] { return allRowsCollapsed(); };
    header.isTrackFrozen = [this] (int track) { return isTrackFrozen && isTrackFrozen (track); };
    header.onFreezeTracks = [this] (const std::vector<int>& tracks) { send (Arr::FreezeTracksIntent{tracks}); };
    header.onUnfreezeTracks = [this] (const std::vector<int>& tracks) { send (Arr::UnfreezeTracksIntent{tracks}); };
    // The header is gone once its row is removed: nothing of it is touched afterwards.
    header.onDeleteTrack = [this, owns] (int track)
    {
        // This handler is itself stored in that header, so its captures can be destroyed during
        // the call. Nothing may be added after it.
        if (owns (track))
            removeTrackAndReselect (track);
    };
}

bool TracksArrangementPanel::isTrackRow (int track) const
{
    // Excludes the master row's -1. Code that indexes rows.rows directly relies on this test.
    return track >= 0 && track < rows.trackCount();
}

bool TracksArrangementPanel::allRowsCollapsed() const
{
    const auto& all = rows.rows;
    // all_of is true for an empty list, so without the first test a project with no tracks could
    // count as fully collapsed. The master row has to be collapsed as well.
    return ! all.empty() && rows.masterCollapsed
           && std::all_of (all.begin(), all.end(), [] (const auto& r) { return r.collapsed; });
}

// ---- intents and the view model

bool TracksArrangementPanel::addTrack (int kind)
{
    // The count before the request is also the index of the new row, because tracks are added at
    // the end. With three tracks the intent carries 3, and row 3 is the one selected afterwards.
    const int n = rows.trackCount();
    // The limit is checked before anything is sent, so a refused request leaves the project as it
    // was and returns false.
    if (n >= Arr::maxTracks)
    {
        Virodad::ThemedDialog::showMessage (TRANS ("Track limit reached"),
                                   TRANS ("A project can contain at most") + " " + juce::String (Arr::maxTracks) + " "
                                       + TRANS ("tracks."),
                                   this);
        return false;
    }
    send (Arr::AddTrackIntent{n, kind});
    // The store answers at once; the new row is the one the user works on next.
    if (rows.trackCount() > n && !isTrackHiddenByFilter (n))
        selectTrack (n, 0);
    // True says that the request went out; whether a row was really added shows in
    // rows.trackCount().
    return true;
}

void TracksArrangementPanel::setTrackCount (int count)
{
    count = juce::jlimit (0, Arr::maxTracks, count); // the store may hold no track at all
    if (count == rows.trackCount())
        return;
    // Grouped edits hold row indexes, so they are closed while those indexes still name the same
    // rows.
    endGroupedEditsBeforeRowCountChange();
    // Marks the change as coming from outside for the rest of the method. The earlier value
    // returns on leaving, so nested calls do not clear the flag too soon.
    const juce::ScopedValueSetter<bool> guard (applyingViewModel, true);
    // The rows come first, then their layout, then the toolbar, because each step reads what the
    // one before it left.
    resizeRowCount (count);
    updateContentLayout();
    refreshToolbarState();
}

void TracksArrangementPanel::setMeterMode (int mode)
{
    // The value is kept as well as handed out, because wireHeader gives it to headers created
    // later.
    meterMode = juce::jlimit (0, 2, mode);
    masterHeader->setStripMeterMode (meterMode);
    for (auto& header : headers)
        header->setStripMeterMode (meterMode);
}

void TracksArrangementPanel::setMasterMuteLook (bool muted)
{
    // setMuteSolo sets both buttons together, so the solo state is read back and passed in
    // unchanged.
    masterHeader->setMuteSolo (muted, masterHeader->soloButton.getToggleState());
    masterHeader->repaint();
}

void TracksArrangementPanel::setLaneTintStrength (int percent)
{
    percent = juce::jlimit (0, 100, percent);
    if (percent == laneTintStrength)
        return;
    // Stored for lanes that are wired later; the existing lanes get it in the loop below. A
    // request for 130 is held as 100.
    laneTintStrength = percent;
    forEachLane ([percent] (TrackLaneComponent& lane) { lane.tintStrength = percent; });
    repaintAllLanes();
}

void TracksArrangementPanel::repaintAllLanes()
{
    forEachLane ([] (TrackLaneComponent& lane) { lane.repaint(); });
}

void TracksArrangementPanel::repaintHeaders()
{
    masterHeader->repaint();
    for (auto& header : headers)
        header->repaint();
}

void TracksArrangementPanel::setInteractionSuspended (bool s)
{
    // Asking for the repaint before the value changes is fine: JUCE only marks the area here and
    // paints later, when the new value is in place. The lanes are told in any case.
    if (interactionSuspended != s)
        repaint(); // the focus outline comes and goes with it
    interactionSuspended = s;
    forEachLane ([s] (TrackLaneComponent& l) { l.setSuspended (s); });
}

void TracksArrangementPanel::applyTimelineSettings (const Arr::TimelineInfo& t)
{
    // The setters below are also used for the user's own changes, and this flag lets them tell the
    // two apart while the settings are being applied.
    const juce::ScopedValueSetter<bool> guard (applyingViewModel, true);
    // The map the settings make, against the one shown: 6/4 to 6/8 changes
    // the bars though the numerator stays.
    Virodad::MeterMap wanted;
    // Without meter points the whole song has one meter. This temporary map is used for the
    // comparison only; setTimeSignature receives the raw values.
    if (t.meterPoints.empty())
        wanted.setSingleMeter (t.beatsPerBar, t.beatUnit);
    else
        wanted.setPoints (t.meterPoints);
    if (wanted.getPoints() != meters.getPoints())
        setTimeSignature (t.beatsPerBar, t.beatUnit, t.meterPoints);
    setTempoBpm (t.bpm);
    // A difference up to 1e-9 is taken as rounding and ignored. Written as a negated <=, so that a
    // NaN on either side counts as a change.
    if (! (std::abs (t.gridSnap - selectedSnapBeats) <= 1e-9))
        setGridSnapBeats (t.gridSnap);
    // The tempo, marker and harmony lanes are handed their data on every call, with no comparison
    // here.
    rulerLanes->tempo.setTempo (t.bpm, t.tempoPoints);
    rulerLanes->markers.setMarkers (t.markers, t.songStartBeat, t.songEndBeat);
    rulerLanes->harmony.setHarmonyEvents (t.harmonyScales, t.harmonyChords);
}

void TracksArrangementPanel::applyArrangementViewModel (const Arr::ArrangementViewModel& model)
{
    const juce::ScopedValueSetter<bool> guard (applyingViewModel, true);
    // An entry is built for each track of the model, valid or not, so that the indexes of list and
    // model.tracks stay the same. The valid flag is looked at when the values are applied.
    std::vector<TrackRow> list;
    list.reserve (model.tracks.size());
    for (const auto& t : model.tracks)
    {
        TrackRow r;
        r.trackId = t.trackId;
        r.name = t.name;
        // A transparent colour means that none was chosen, and the theme's default is used
        // instead.
        r.colour = t.colour.isTransparent() ? ThemePalette::instance().app.defaultTrackColor : t.colour;
        r.kind = t.kind;
        r.solo = t.solo;
        r.mute = t.mute;
        r.dimmed = t.dimmed;
        r.collapsed = t.collapsed;
        r.armed = t.armed;
        r.monitor = t.monitor;
        r.hasEffects = t.hasEffects;
        r.volume = t.volume;
        r.pan = t.pan;
        r.iconFileName = t.iconFileName;
        r.freezeState = t.freezeState;
        r.height = t.height;
        list.push_back (r);
    }
    // A height of 0 or less means the model has none, so the default applies. This has to be set
    // before applyMasterCollapsed, which works from it.
    rows.defaultTrackHeight =
        model.masterHeight > 0 ? Arr::ArrangementRows::clampRowHeight (model.masterHeight) : Arr::defaultRowHeight;
    // The header and lane follow the row's height: a collapsed row drew the expanded header cut to 20 px.
    applyMasterCollapsed (model.masterCollapsed);
    // The row count is the shell's; a row the model leaves out or marks
    // not valid keeps what it shows.
    const auto described = std::min (lanes.size(), list.size());
    // Runs to the shorter of the two lists. With five lanes and three entries, rows 3 and 4 stay
    // as they are; with three lanes and five entries, the last two are ignored.
    for (size_t i = 0; i < described; ++i)
        if (model.tracks[i].valid)
            setTrackHeaderValues ((int)i, list[i]);
    // After the kinds: the filter moves a selection off the rows it hides by their new kinds.
    setTrackTypeFilter (model.trackTypeFilter & 15);
    // Needed here because the kinds, heights and filter set above decide which rows are visible
    // and where they lie.
    updateContentLayout();
    // A surround master gives every track's pan knob the surround panner.
    for (auto& header : headers)
        header->setSurroundPannerAvailable (model.surroundMaster);
    // A bus lane names the tracks that feed it and marks when they play.
    for (size_t i = 0; i < model.tracks.size() && i < lanes.size(); ++i)
    {
        const auto& t = model.tracks[i];
        if (! t.valid)
            continue;
        auto& lane = *lanes[i];
        // Names and ranges are compared first, so a lane is repainted only when its feeders or
        // their activity changed.
        if (lane.busInputNames != t.busFeeders || lane.busInputRanges != t.busActivity)
        {
            lane.busInputNames = t.busFeeders;
            lane.busInputRanges = t.busActivity;
            lane.repaint();
        }
    }
    for (size_t i = 0; i < model.trackClips.size() && i < lanes.size(); ++i)
    {
        const auto& entry = model.trackClips[i];
        if (! entry.valid)
            continue; // only the entries present are applied
        lanes[i]->setClips (entry.clips, entry.signature); // an unchanged signature is skipped there
        // Follows setClips and uses the same entry, so the header's automation button agrees with
        // the clips now shown. The index is tested again because headers is a list of its own.
        if (i < headers.size() && giveHeaderSelectedClip (*headers[i], entry))
            headers[i]->refreshAutomationButton();
    }
    // Without this flag the lane lists in the model are not looked at and the rows keep the
    // automation they show.
    if (model.automationChanged)
    {
        // Only the lanes the model describes; a row whose track entry is not valid keeps its rows.
        for (size_t i = 0; i < lanes.size() && i < model.trackLanes.size(); ++i)
            if (i >= model.tracks.size() || model.tracks[i].valid)
                applyAutomationRowsFromViewModel ((int) i, model.trackLanes[i]);
        // Index -1 addresses the master row, whose lanes come in a field of their own.
        applyAutomationRowsFromViewModel (-1, model.masterLanes);
    }
    // Comes after the automation rows are in place, as the stored space is the space for those
    // rows. Tracks without stored state keep theirs.
    for (size_t i = 0; i < model.tracks.size() && i < lanes.size(); ++i)
        if (model.tracks[i].valid && model.tracks[i].hasState)
            applyStoredAutomationArea ((int) i, model.tracks[i].automationSpace, model.tracks[i].automationLanesInHeight);
    // A clip the model no longer has is neither active nor counted by the toolbar.
    if (activeContentId != 0)
        setActiveContent (activeContentId);
    // Relies on the clips having been set above and on the lookup just made. A negative track
    // means the old id no longer leads to a clip on a track row, so it is cleared before the
    // toolbar reads it.
    if (activeContentTrack < 0)
        activeContentId = 0;
    refreshToolbarState();
    // Laid out a second time because the automation rows and their stored space, applied since the
    // first layout, can change row heights.
    updateContentLayout();
}
