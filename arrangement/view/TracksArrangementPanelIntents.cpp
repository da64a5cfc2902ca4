// What leaves the panel (every gesture as one intent) and what comes in
// (the presenter's timeline and view model).

#include "arrangement/view/OpaqueComponentCache.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/RulerLaneStack.h"

#include "arrangement/view/ArrangementGrid.h"
#include "arrangement/view/TracksArrangementPanelParts.h"
#include "engine/AutomationTargets.h"
#include "theme/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace Arr = Virodad::Arrangement;

namespace
{
template <typename T>
bool assignIfDifferent (T& target, T&& value)
{
    if (target == value)
        return false;
    target = std::move (value);
    return true;
}

// What a header's automation picker marks: the track's lanes and those shown
// under its row, each under both spellings of a track's own target (the picker
// offers "track:volume" for a lane stored as "volume").
bool giveHeaderTrackLanes (TrackInfoComponent& header, const Arr::TrackAutomationVM& vm)
{
    std::set<juce::String> has, shown;
    const auto add = [] (std::set<juce::String>& set, const juce::String& id)
    {
        set.insert (id);
        if (const auto alias = trackTargetAlias (id); alias.isNotEmpty())
            set.insert (alias);
    };
    for (const auto& id : vm.parametersWithPoints)
        add (has, id);
    for (const auto& lane : vm.lanes)
    {
        add (has, lane.parameterId);
        add (shown, lane.parameterId);
    }
    header.setHasShownAutomationLanes (! vm.lanes.empty());
    if (! vm.lanes.empty())
        header.setShownAutomationParameter (vm.lanes.front().parameterId);
    const bool a = assignIfDifferent (header.automationLaneIds, std::move (has));
    const bool b = assignIfDifferent (header.visibleTrackLaneIds, std::move (shown));
    return a || b;
}

// Whether one of the track's clips is selected, and the lanes such a clip shows.
bool giveHeaderSelectedClip (TrackInfoComponent& header, const Arr::TrackClipsVM& entry)
{
    bool selected = false;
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
    return assignIfDifferent (header.visibleClipLaneIds, std::move (shown)) || changed;
}
} // namespace

// ---- the lanes' and headers' callbacks

void TracksArrangementPanel::collectSnapCandidates (const std::vector<juce::int64>& ids, std::vector<double>& edges)
{
    const double margin = 9.0 / pixelsPerBeat;
    const double from = std::max (0.0, getScrollX() / pixelsPerBeat - margin);
    const double to = (getScrollX() + lanesViewport.getMaximumVisibleWidth()) / pixelsPerBeat + margin;
    forEachLane ([&] (TrackLaneComponent& l) { l.collectClipEdges (from, to, ids, edges); });
}

void TracksArrangementPanel::wireLane (TrackLaneComponent& lane)
{
    lane.tileCache = &laneTiles;
    lane.tintStrength = laneTintStrength;
    auto* l = &lane;
    lane.trackIndexAtY = [this, l] (int y) { return rows.trackIndexAtY (l->getY() + y); };
    lane.collectSnapBeats = [this] (const std::vector<juce::int64>& ids, std::vector<double>& edges)
    { collectSnapCandidates (ids, edges); };
    lane.onClearClipSelection = [this]
    {
        forEachLane ([] (TrackLaneComponent& other) { other.selectClipsInRect ({}, true); });
        refreshToolbarState();
        send (Arr::DeselectAllClipsIntent{});
    };
    lane.onClipPressed = [this] (int track, juce::int64 id)
    {
        if (track >= 0 && track != selectedTrack)
            setSelectedTrack (track);
        send (Arr::SelectClipIntent{track, id});
        refreshToolbarState();
    };
    lane.onTrackPressed = [this] (int track, juce::ModifierKeys mods)
    {
        if (track < 0)
            deselectAllTracks();
        else
            selectTrack (track, (mods.isShiftDown() ? extendSelection : 0u)
                                    | (mods.isCtrlDown() || mods.isCommandDown() ? toggleSelection : 0u));
    };
    lane.onEmptyAreaPressed = [this] (int, juce::Point<float>)
    {
        forEachLane ([] (TrackLaneComponent& other) { other.selectClipsInRect ({}, true); });
        refreshToolbarState();
        send (Arr::DeselectAllClipsIntent{});
    };
    lane.onClipDragPreview = [this] (int track, juce::int64 id, int target, double beat)
    {
        // The ghost in another row; the lane draws its own.
        const auto* source = getLane (track);
        const auto* clip = source != nullptr ? source->findClip (id) : nullptr;
        forEachLane ([&] (TrackLaneComponent& other)
                     {
                         if (clip != nullptr && other.trackIndex == target && target != track)
                         {
                             auto ghost = *clip;
                             ghost.startBeat = beat;
                             ghost.contentId = 0;
                             other.setPreviewClip (ghost);
                         }
                         else
                             other.setPreviewClip (std::nullopt);
                     });
    };
    lane.onMoveClip = [this] (int track, juce::int64 id, int target, double beat)
    {
        if (target < -1 || target >= rows.trackCount())
            return;
        if (target == track)
            send (Arr::MoveClipIntent{track, id, target, beat});
        else
            send (Arr::MoveClipToTrackIntent{track, id, target, beat});
    };
    lane.onMoveGroupClip = [this] (int track, juce::int64 id, int target, double beat)
    { send (Arr::MoveClipIntent{track, id, target, beat}); };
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
    lane.onMoveClipsEnd = lane.onCopyClipsEnd = [this] { send (Arr::EndBatchIntent{}); };
    lane.onMultiDragStarted = [this] (const std::vector<TrackLaneComponent::SelectedDragItem>&)
    {
        forEachLane ([] (TrackLaneComponent& other) { other.setGroupDragActive (true); });
        repaint();
    };
    lane.onMultiDragEnded = [this]
    {
        forEachLane ([] (TrackLaneComponent& other) { other.setGroupDragActive (false); });
        repaint();
    };
    lane.canMoveClipBetweenTracks = [this] (int from, int to)
    {
        return from >= 0 && to >= 0 && to < rows.trackCount() && rows.trackKindAt (from) == rows.trackKindAt (to);
    };
    lane.onClipGesturePreview = [this] (int track, juce::int64 id, const TrackLaneComponent::ClipGestureGeometry& g)
    {
        send (Arr::PreviewClipEditIntent{track, id, g.startBeat, g.lengthBeats, g.contentStartOffset, g.fadeInBeats,
                                          g.fadeOutBeats, g.fadeInCurveY, g.fadeOutCurveY, g.sampleGain,
                                          g.loopLengthBeats});
    };
    lane.onClipGeometryCommitted = [this] (int track, juce::int64 id, double, double, double)
    {
        send (Arr::CommitClipResizeIntent{track, id});
    };
    lane.onClipGainCommitted = [this] (int track, juce::int64 id, float)
    { send (Arr::CommitSampleClipEditIntent{track, id}); };
    lane.onClipFadesCommitted = [this] (int track, juce::int64 id) { send (Arr::CommitClipFadesIntent{track, id}); };
    lane.onClipStretchCommitted = [this] (int track, juce::int64 id, double ratio, bool fromLeft)
    { send (Arr::StretchSampleClipIntent{track, id, ratio, fromLeft}); };
    lane.onSplitClip = [this] (int track, juce::int64 id, double beat, bool all)
    {
        send (Arr::SplitClipIntent{track, id, beat, all});
    };
    lane.onLocateClick = [this] (double beat)
    {
        send (Arr::SeekIntent{beat});
    };
    lane.onClipDoubleClicked = [this] (int track, juce::int64 id)
    {
        send (Arr::OpenClipIntent{track, id});
    };
    lane.estimateDropLengthBeats = [this] (const juce::String& path, bool midi)
    { return midi ? estimateMidiDropLengthBeats (juce::File (path)) : estimateSampleDropLengthBeats (path, "browser_sample"); };
    lane.onAudioFileDropped = [this] (int track, const juce::File& file, double beat)
    { send (Arr::DropSampleOnTrackIntent{track, file.getFullPathName(), beat}); };
    lane.onMidiFileDropped = [this] (int track, const juce::File& file, double beat)
    { send (Arr::DropMidiFileOnTrackIntent{track, file.getFullPathName(), beat}); };
    lane.onClipFileDropped = [this] (int track, const juce::File& file, double beat)
    { send (Arr::DropClipFileOnTrackIntent{track, file, beat}); };
    // Several files at once make tracks, at the beat on the panel's grid.
    lane.onFilesDropped = [this] (const juce::StringArray& paths, double beat)
    { handleFilesDroppedAtBeat (paths, snapBeat (beat)); };
    lane.onAddClipAt = [this] (int track, double beat)
    {
        send (Arr::AddClipAtBeatIntent{track, beat});
    };
    wireLaneMenus (lane);
}

void TracksArrangementPanel::wireLaneMenus (TrackLaneComponent& lane)
{
    lane.getSelectedDragItems = [this]
    {
        std::vector<TrackLaneComponent::SelectedDragItem> items;
        forEachLane ([&items] (TrackLaneComponent& l)
                     {
                         for (const auto& c : l.getClips())
                             if (c.selected)
                                 items.push_back ({l.trackIndex, c.startBeat, c.contentId, c.kind, c.lengthBeats,
                                                   c.sourceContentId != 0 && c.sourceContentId != c.contentId});
                     });
        return items;
    };
    lane.hasClipboardClip = [this] { return hasClipboardClip && hasClipboardClip(); };
    lane.canTranscribeAudio = [this] { return canTranscribeAudio && canTranscribeAudio(); };
    lane.canChooseModulatorSource = [this] (int track)
    { return canChooseModulatorSource && canChooseModulatorSource (track); };
    lane.isTrackFrozen = [this] (int track)
    {
        const auto* header = getHeader (track);
        return header != nullptr && header->getFreezeState() != 0;
    };
    lane.getSelectedTrackCount = [this] { return (int) selectedTrackIndexes().size(); };
    lane.getSelectedTrackIndices = [this] { return selectedTrackIndexes(); };
    lane.onDeleteSelectedTracks = [this] { removeSelectedTracks(); };
    // The automation rows; the master's rows are track -1.
    lane.onAutomationPointAdded = [this] (int track, const juce::String& id, double beat, float value)
    { send (Arr::AddAutomationPointIntent{track, id, beat, value}); };
    lane.onAutomationPointMoved = [this] (int track, const juce::String& id, int index, double beat, float value)
    { send (Arr::MoveAutomationPointIntent{track, id, index, beat, value}); };
    lane.onAutomationCurveChanged = [this] (int track, const juce::String& id, int index, float curve)
    { send (Arr::SetAutomationCurveIntent{track, id, index, curve}); };
    lane.onAutomationPointShapeChanged = [this] (int track, const juce::String& id, int index, int shape)
    { send (Arr::SetAutomationPointShapeIntent{track, id, index, shape}); };
    lane.onAutomationPointDragFinished = [this] (int track, const juce::String& id, int index, double beat)
    { send (Arr::MergeAutomationPointIntent{track, id, index, beat}); };
    lane.onAutomationPointDeleted = [this] (int track, const juce::String& id, double beat, int index)
    { send (Arr::DeleteAutomationPointIntent{track, id, beat, index}); };
    lane.onAutomationPointsReplaced = [this] (int track, const juce::String& id, const std::vector<AutomationPoint>& points)
    { send (Arr::EditAutomationPointsIntent{track, id, points}); };
    lane.onClipAutomationPointAdded = [this] (int track, juce::int64 clip, const juce::String& id, double beat, float value)
    { send (Arr::SetClipAutomationPointIntent{track, clip, id, beat, value}); };
    lane.onClipAutomationPointMoved = [this] (int track, juce::int64 clip, const juce::String& id, int index, double beat,
                                              float value)
    { send (Arr::MoveClipAutomationPointIntent{track, clip, id, index, beat, value}); };
    lane.onClipAutomationCurveChanged = [this] (int track, juce::int64 clip, const juce::String& id, int index, float curve)
    { send (Arr::SetClipAutomationCurveIntent{track, clip, id, index, curve}); };
    lane.onClipAutomationPointShapeChanged = [this] (int track, juce::int64 clip, const juce::String& id, int index, int shape)
    { send (Arr::SetClipAutomationPointShapeIntent{track, clip, id, index, shape}); };
    lane.onClipAutomationPointDeleted = [this] (int track, juce::int64 clip, const juce::String& id, double beat, int index)
    { send (Arr::DeleteClipAutomationPointIntent{track, clip, id, beat, index}); };
    lane.onClipAutomationPointsReplaced = [this] (int track, juce::int64 clip, const juce::String& id,
                                                  const std::vector<AutomationPoint>& points)
    { send (Arr::EditClipAutomationPointsIntent{track, clip, id, points}); };
    lane.onClipAutomationCleared = [this] (int track, juce::int64 clip, const juce::String& id)
    { send (Arr::ClearClipAutomationLaneIntent{track, clip, id}); };
    lane.onClipAutomationDeleted = [this] (int track, juce::int64 clip, const juce::String& id)
    { send (Arr::RemoveClipAutomationLaneIntent{track, clip, id}); };
    lane.onClipAutomationSimplify = [this] (int track, juce::int64 clip, const juce::String& id)
    { send (Arr::SimplifyClipAutomationIntent{track, clip, id}); };
    lane.onClipAutomationQuantize = [this] (int track, juce::int64 clip, const juce::String& id, double grid)
    { send (Arr::QuantizeClipAutomationIntent{track, clip, id, grid}); };
    lane.onClipAutomationCopy = [this] (int track, juce::int64 clip, const juce::String& id)
    { send (Arr::CopyClipAutomationLaneIntent{track, clip, id}); };
    lane.onClipAutomationPaste = [this] (int track, juce::int64 clip, const juce::String& id)
    { send (Arr::PasteClipAutomationLaneIntent{track, clip, id}); };
    // The clip rows of a parameter are hidden for the whole track; the presenter
    // has no hide for them, so the panel forgets the row it showed.
    lane.onClipAutomationHidden = [this, l = &lane] (int track, juce::int64, const juce::String& id)
    {
        if (track < 0 || track >= rows.trackCount() || ! l->hasClipAutomationRow (id))
            return;
        if (const auto found = shownClipLanes.find (rows.trackIdAt (track)); found != shownClipLanes.end())
            std::erase_if (found->second, [&id] (const TrackLaneComponent::AutomationRow& r) { return r.parameterId == id; });
        l->removeClipAutomationRows (id);
        rows.rows[(size_t) track].automationRows = (int) l->getAutomationRows().size();
        updateContentLayout();
    };
    lane.hasAutomationClipboard = [this] { return hasAutomationClipboard && hasAutomationClipboard(); };
    // Only a lane that shows the target as a track row hides it: a toggle would show it otherwise.
    lane.onAutomationLaneHidden = [this] (int track, const juce::String& id)
    {
        const auto* shown = track == -1 ? masterLane.get() : getLane (track);
        if (shown != nullptr && shown->hasAutomationRow (id))
            send (Arr::ToggleAutomationLaneIntent{track, id});
    };
    lane.onAutomationLaneCleared = [this] (int track, const juce::String& id)
    { send (Arr::ClearAutomationLaneIntent{track, id}); };
    lane.onAutomationLaneDeleted = [this] (int track, const juce::String& id)
    { send (Arr::RemoveAutomationLaneIntent{track, id}); };
    lane.onAutomationCopy = [this] (int track, const juce::String& id) { send (Arr::CopyAutomationLaneIntent{track, id}); };
    lane.onAutomationPaste = [this] (int track, const juce::String& id)
    { send (Arr::PasteAutomationLaneIntent{track, id}); };
    lane.onAutomationSimplify = [this] (int track, const juce::String& id)
    { send (Arr::SimplifyAutomationIntent{track, id}); };
    lane.onAutomationQuantize = [this] (int track, const juce::String& id, double grid)
    { send (Arr::QuantizeAutomationIntent{track, id, grid}); };
    lane.onAutomationLaneSizeChanged = [this] (Virodad::AutomationLaneSize size) { send (Arr::SetAutomationLaneSizeIntent{size}); };
    lane.onReplaceInstrument = [this] (int track, juce::Rectangle<int> at)
    { send (Arr::ShowInstrumentChooserIntent{track, at, rows.trackIdAt (track)}); };
    lane.onChooseModulatorSource = [this] (int track, juce::Rectangle<int> at)
    { send (Arr::ShowModulatorSourceMenuIntent{track, at, rows.trackIdAt (track)}); };
    lane.onPasteClip = [this] (int track, double beat) { send (Arr::PasteClipsIntent{track, beat}); };
    lane.onPasteClipAsAlias = [this] (int track, double beat) { send (Arr::PasteClipsAsAliasIntent{track, beat}); };
    lane.onLoadClipFromFile = [this] (int track, double beat) { send (Arr::LoadClipFromFileIntent{track, beat}); };
    lane.onExportTrackAsAudio = [this] (int track) { send (Arr::ExportTrackIntent{track}); };
    lane.onFreezeTracks = [this] (const std::vector<int>& tracks) { send (Arr::FreezeTracksIntent{tracks}); };
    lane.onUnfreezeTracks = [this] (const std::vector<int>& tracks) { send (Arr::UnfreezeTracksIntent{tracks}); };
    lane.onBounceTrack = [this] (int track, bool toNewTrack) { send (Arr::BounceTrackIntent{track, ! toNewTrack}); };
    lane.onDeleteTrack = [this] (int track) { send (Arr::RemoveTrackIntent{track, rows.trackIdAt (track)}); };
    lane.onDeleteClip = [this] (int track, juce::int64 id) { send (Arr::DeleteClipIntent{track, id}); };
    lane.onDeleteSelectedClips = [this] { send (Arr::DeleteSelectedClipsIntent{}); };
    lane.onSplitSelectedClips = [this] { send (Arr::SplitSelectedClipsAtPlayheadIntent{}); };
    lane.onMergeClips = [this] (int track) { send (Arr::MergeSelectedClipsIntent{track}); };
    lane.onCutClip = [this] (int, juce::int64) { send (Arr::CutClipsIntent{}); };
    lane.onCopyClip = [this] (int, juce::int64) { send (Arr::CopyClipsIntent{}); };
    lane.onRenameClip = [this] (int track, juce::int64 id) { send (Arr::PromptRenameClipIntent{track, id}); };
    lane.onFitClipToContent = [this] (int track, juce::int64 id) { send (Arr::FitClipLengthIntent{track, id}); };
    lane.onConvertAliasClips = [this] (const std::vector<juce::int64>& ids) { send (Arr::ConvertAliasClipsIntent{ids}); };
    lane.onToggleClipLoop = [this] (int track, juce::int64 id, double contentBeats, bool loopWasDisabled)
    { send (Arr::SetClipLoopIntent{track, id, contentBeats, loopWasDisabled}); };
    lane.onDetectChords = [this] (int track, juce::int64 id) { send (Arr::DetectChordsIntent{track, id}); };
    lane.onSaveClipAs = [this] (int track, juce::int64 id) { send (Arr::SaveClipAsIntent{track, id}); };
    lane.onExportClipAsMidi = [this] (int, juce::int64 id) { send (Arr::ExportClipsAsMidiIntent{id}); };
    lane.onExtractStems = [this] (int track, juce::int64 id) { send (Arr::ExtractStemsIntent{track, id}); };
    lane.onCreatePianoRollTrack = [this] (int track, juce::int64 id) { send (Arr::ConvertClipToNotesIntent{track, id}); };
}

void TracksArrangementPanel::setAutomationLaneSize (int size)
{
    automationLaneSize = juce::jlimit (0, 2, size);
    TrackLaneComponent::automationLaneSize = static_cast<Virodad::AutomationLaneSize> (automationLaneSize);
    forEachLane ([] (TrackLaneComponent& lane) { lane.repaint(); });
}

void TracksArrangementPanel::wireHeader (TrackInfoComponent& header)
{
    header.setStripMeterMode (meterMode);
    header.onStripMeterModeChanged = [this] (Virodad::StripMeterMode mode) { send (Arr::SetStripMeterModeIntent{mode}); };
    // Headers are translucent over the column's plain fill: kept as opaque pictures.
    header.setCachedComponentImage (
        new OpaqueComponentCache (header, [] { return ThemePalette::instance().app.tracks.laneBgDark; }));
    header.onSelect = [this] (int track, juce::ModifierKeys mods)
    {
        if (track < 0)
            deselectAllTracks();
        else
            selectTrack (track, (mods.isShiftDown() ? extendSelection : 0u)
                                    | (mods.isCtrlDown() || mods.isCommandDown() ? toggleSelection : 0u));
    };
    header.onSoloChanged = [this] (int track, bool solo) { setSoloForGesture (track, solo); };
    // The header's menu acts on the whole selection when its row is part of one.
    header.getSelectedTrackCount = [this] { return (int) selectedTrackIndexes().size(); };
    header.getSelectedTrackIndices = [this] { return selectedTrackIndexes(); };
    header.onDeleteSelectedTracks = [this] { removeSelectedTracks(); };
    header.onMuteChanged = [this] (int track, bool mute)
    {
        if (track < 0)
            send (Arr::ToggleMasterMuteIntent{});
        else
            setMuteForGesture (track, mute);
    };
    header.onSetCollapsed = [this] (int track, bool collapsed)
    {
        if (track < 0)
            setMasterCollapsed (collapsed);
        else
            setTrackCollapsed (track, collapsed, true);
    };
    header.onVolumeChanged = [this] (int track, float volume)
    {
        if (track < 0)
            send (Arr::SetMasterVolumeIntent{volume});
        else
            send (Arr::SetTrackVolumeIntent{track, volume, rows.trackIdAt (track)});
    };
    header.onPanChanged = [this] (int track, float pan)
    {
        if (track < 0)
            send (Arr::SetMasterPanIntent{pan});
        else
            send (Arr::SetTrackPanIntent{track, pan, rows.trackIdAt (track)});
    };
    header.onArmToggled = [this] (int track, bool armed, juce::ModifierKeys mods)
    { setArmForGesture (track, armed, mods); };
    header.onMonitorChanged = [this] (int track, bool monitor) { setMonitorForGesture (track, monitor); };
    header.onIconChosen = [this] (int track, const juce::String& icon)
    {
        if (track >= 0)
            send (Arr::SetTrackIconIntent{track, icon, rows.trackIdAt (track)});
    };
    header.getAutomatableParams = [this] (int track)
    {
        return getAutomatableParameters ? getAutomatableParameters (track) : std::vector<Virodad::AutomatableParam>{};
    };
    header.onShowTrackAutomationLane = [this] (int track, const juce::String& id)
    { send (Arr::ShowAutomationLaneIntent{track, id}); };
    header.onShowClipAutomationLane = [this] (int track, const juce::String& id)
    { send (Arr::ShowClipAutomationLaneIntent{track, id}); };
    header.onSetAutomationLanesVisible = [this] (int track, bool show)
    {
        if (! show)
            forgetShownClipLanes (track);
        send (Arr::ToggleTrackAutomationLanesIntent{track, show});
    };
    header.onAddMidiCcAutomation = [this] (int track) { send (Arr::PromptMidiCcLaneIntent{track}); };
    header.onSaveTrackPreset = [this] (int track, juce::Rectangle<int> screenAnchor)
    { send (Arr::ShowTrackPresetSavePopupIntent{track, screenAnchor, rows.trackIdAt (track)}); };
    header.getTrackPresetCount = [] { return (int) Virodad::TrackPresetManager::listPresets().size(); };
    // The track is named by its id as well.
    header.onLoadTrackPreset = [this] (int track, const juce::File& file)
    { send (Arr::LoadTrackPresetIntent{track, file, rows.trackIdAt (track)}); };
    header.onOpenRack = [this] (int track)
    {
        if (track < 0)
            send (Arr::ShowMasterRackIntent{});
        else
            send (Arr::ShowTrackInRackIntent{track, rows.trackIdAt (track)});
    };
}

// ---- intents and the view model

void TracksArrangementPanel::send (const Arr::ArrangementIntent& intent)
{
    // Applying the presenter's state must never send anything back.
    if (! applyingState)
        sendIntent (intent);
}

bool TracksArrangementPanel::addTrack (int kind)
{
    const int n = rows.trackCount();
    const bool pinMaster = keepMasterAboveNewTrack (kind);
    if (n >= Arr::maxTracks)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, TRANS ("Track limit reached"),
                                                TRANS ("A project can contain at most") + " " + juce::String (Arr::maxTracks)
                                                    + " " + TRANS ("tracks."));
        return false;
    }
    if (pinMaster)
    {
        rows.masterRowPosition = n;
        updateContentLayout();
    }
    send (Arr::AddTrackIntent{n, kind});
    return true;
}

void TracksArrangementPanel::setTrackCount (int count)
{
    count = juce::jlimit (0, Arr::maxTracks, count);
    if (count == rows.trackCount())
        return;
    const juce::ScopedValueSetter<bool> guard (applyingState, true);
    resizeRowCount (count);
    updateContentLayout();
}

void TracksArrangementPanel::setMeterMode (int mode)
{
    meterMode = juce::jlimit (0, 2, mode);
    masterHeader->setStripMeterMode (meterMode);
    for (auto& header : headers)
        header->setStripMeterMode (meterMode);
}

void TracksArrangementPanel::setLaneTintStrength (int percent)
{
    percent = juce::jlimit (0, 100, percent);
    if (percent == laneTintStrength)
        return;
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
    interactionSuspended = s;
    forEachLane ([s] (TrackLaneComponent& l) { l.setSuspended (s); });
}

void TracksArrangementPanel::applyTimelineSettings (const Arr::TimelineInfo& t)
{
    const juce::ScopedValueSetter<bool> guard (applyingState, true);
    const auto current = meters.getPoints();
    if (t.beatsPerBar != beatsPerBar || (t.meterPoints.empty() ? current.size() != 1 : t.meterPoints != current))
        setTimeSignature (t.beatsPerBar, t.beatUnit, t.meterPoints);
    setTempoBpm (t.bpm);
    if (t.gridSnap != selectedSnapBeats)
        setGridSnapBeats (t.gridSnap);
    rulerLanes->tempo.setTempo (t.bpm, t.tempoPoints);
    rulerLanes->markers.setMarkers (t.markers, t.songStartBeat, t.songEndBeat);
    rulerLanes->harmony.setHarmonyEvents (t.harmonyScales, t.harmonyChords);
}

void TracksArrangementPanel::applyArrangementViewModel (const Arr::ArrangementViewModel& model)
{
    const juce::ScopedValueSetter<bool> guard (applyingState, true);
    std::vector<TrackRow> list;
    list.reserve (model.tracks.size());
    for (const auto& t : model.tracks)
    {
        TrackRow r;
        r.trackId = t.trackId;
        r.name = t.valid ? t.name : juce::String();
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
    setTrackTypeFilter (model.trackTypeFilter & 15);
    rows.masterCollapsed = model.masterCollapsed;
    rows.defaultTrackHeight = model.masterHeight > 0 ? Arr::ArrangementRows::clampRowHeight (model.masterHeight)
                                                     : Arr::defaultRowHeight;
    setTrackRows (list);
    for (size_t i = 0; i < model.trackClips.size() && i < lanes.size(); ++i)
    {
        const auto& entry = model.trackClips[i];
        if (! entry.valid)
            lanes[i]->clearClips();
        else
            lanes[i]->setClips (entry.clips, entry.signature); // an unchanged signature is skipped there
        if (i < headers.size() && giveHeaderSelectedClip (*headers[i], entry))
            headers[i]->refreshAutomationButton();
    }
    if (model.automationChanged)
    {
        const auto rowsOf = [] (const Arr::TrackAutomationVM& vm)
        {
            std::vector<TrackLaneComponent::AutomationRow> out;
            for (const auto& l : vm.lanes)
            {
                TrackLaneComponent::AutomationRow r;
                r.parameterId = l.parameterId;
                r.displayName = l.displayName;
                r.lane = ::AutomationLane{l.parameterId, l.points, l.enabled};
                r.defaultValue = l.defaultValue;
                out.push_back (std::move (r));
            }
            return out;
        };
        for (size_t i = 0; i < lanes.size(); ++i)
        {
            auto shown = i < model.trackLanes.size() ? rowsOf (model.trackLanes[i]) : std::vector<TrackLaneComponent::AutomationRow>{};
            appendShownClipLanes ((int) i, shown);
            rows.rows[i].automationRows = (int) shown.size();
            lanes[i]->setAutomationRows (std::move (shown));
            static const Arr::TrackAutomationVM none;
            if (i < headers.size() && giveHeaderTrackLanes (*headers[i], i < model.trackLanes.size() ? model.trackLanes[i] : none))
                headers[i]->refreshAutomationButton();
        }
        if (masterHeader != nullptr && giveHeaderTrackLanes (*masterHeader, model.masterLanes))
            masterHeader->refreshAutomationButton();
        auto master = rowsOf (model.masterLanes);
        rows.masterAutomationRows = (int) master.size();
        masterLane->setAutomationRows (std::move (master));
    }
    updateContentLayout();
}

