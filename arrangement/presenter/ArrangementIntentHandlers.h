/*
 * Turns arrangement intents into store actions and calls on the presenter: the intent's type
 * selects an overload of the visitor, which works through the one presenter reference it holds. A
 * record passed to send goes on to dispatchWithUndo, which writes its undo head before the store
 * receives it, so the UndoKind chosen at the call settles how the edit enters the history.
 * Dispatches that belong together go inside one store transaction, whose guard has to outlive the
 * last of them. The templates are defined here because the files that use them must see their
 * bodies.
 */
#pragma once

// The presenter's intent handlers, one per alternative, grouped by topic in
// the ArrangementIntents*.cpp files; plus the helpers they share.

#include "arrangement/presenter/ArrangementPresenter.h"
#include "store/Action.h"

namespace Virodad
{
// Names the three ways an action can enter the undo history. One enum in place of two flags rules
// out the contradictory pair of an action that merges but makes no entry.
enum class UndoKind
{
    undoable, // one entry, never merged
    merging,  // may fold into the newest entry of the same kind
    silent    // no entry
};

// Stamps the record's undo head and dispatches it.
template <typename Record>
void dispatchWithUndo (VirodadStore::StateStore& store, Record record, const juce::String& label, UndoKind kind)
{
    // The two flags say whether an entry is made and whether it may merge: undoable gives true and
    // false, merging gives true and true, silent gives false and false. The assignment replaces
    // whatever undo head the record came with, so callers can leave that field as {} when they
    // build it.
    record.undo = VirodadStore::makeActionUndoInfo (label, kind != UndoKind::silent, kind == UndoKind::merging);
    // The record is this function's own copy, so it can be moved into the action; nothing may read
    // it after this line.
    store.dispatch (VirodadStore::Action (std::move (record)));
}

// Opens a store transaction for the work and closes it also when the work throws.
template <typename Fn>
void ArrangementPresenter::inTransaction (const juce::String& label, Fn&& work)
{
    // The guard has to be a named local. An unnamed temporary would be destroyed at the end of its
    // own statement and close the transaction before the work has run.
    VirodadStore::StateStore::ScopedTransaction transaction (deps.store, label);
    work();
}

// Holds no state but the presenter reference. The overloads are const, yet they can change the
// presenter, because constness of the visitor does not reach through a reference. A new intent
// needs its own overload here and a definition in one of the topic files; when the visitor is
// passed to std::visit, an alternative without a matching overload does not compile.
struct ArrangementIntentVisitor
{
    // Not owned: the presenter must outlive the visitor. As a reference it has to be bound when
    // the visitor is created and cannot be pointed at another presenter later.
    ArrangementPresenter& p;

    // Shorthand for a handler that dispatches to its presenter's store. Free functions and
    // presenter methods, which have no visitor at hand, call dispatchWithUndo with a store
    // themselves.
    template <typename Record>
    void send (Record record, const juce::String& label, UndoKind kind) const
    {
        dispatchWithUndo (p.deps.store, std::move (record), label, kind);
    }

    // Accepts slots 0 to 127 and refuses -1 and 128, so it suits intents that need a real track
    // and not the master. It tests the number alone: a slot in range may still hold no track, and
    // code that goes on to use the track has to check for that.
    static bool inTrackRange (int t) noexcept { return t >= 0 && t < 128; }

    void operator() (const Arrangement::BeginBatchIntent&) const;
    void operator() (const Arrangement::EndBatchIntent&) const;
    void operator() (const Arrangement::SelectTracksIntent&) const;
    void operator() (const Arrangement::ShowTrackInRackIntent&) const;
    void operator() (const Arrangement::SelectTrackIntent&) const;
    void operator() (const Arrangement::SelectMasterIntent&) const;
    void operator() (const Arrangement::ShowMasterRackIntent&) const;
    void operator() (const Arrangement::ToggleTrackSoloIntent&) const;
    void operator() (const Arrangement::ToggleTrackMuteIntent&) const;
    void operator() (const Arrangement::SetTrackVolumeIntent&) const;
    void operator() (const Arrangement::SetTrackPanIntent&) const;
    void operator() (const Arrangement::SetTrackArmedIntent&) const;
    void operator() (const Arrangement::ToggleTrackMonitorIntent&) const;
    void operator() (const Arrangement::SetMasterVolumeIntent&) const;
    void operator() (const Arrangement::SetMasterPanIntent&) const;
    void operator() (const Arrangement::ToggleMasterMuteIntent&) const;
    void operator() (const Arrangement::ShowMidiInputMenuIntent&) const;
    void operator() (const Arrangement::ShowAudioInputMenuIntent&) const;
    void operator() (const Arrangement::ShowTrackColourPickerIntent&) const;
    void operator() (const Arrangement::ShowMultiTrackColourPickerIntent&) const;
    void operator() (const Arrangement::ShowMasterColourPickerIntent&) const;
    void operator() (const Arrangement::SetTrackIconIntent&) const;
    void operator() (const Arrangement::SetTrackNameIntent&) const;
    void operator() (const Arrangement::SetTrackHeightIntent&) const;
    void operator() (const Arrangement::SetTrackCollapsedIntent&) const;
    void operator() (const Arrangement::ToggleAllTracksCollapsedIntent&) const;
    void operator() (const Arrangement::ShowInstrumentChooserIntent&) const;
    void operator() (const Arrangement::ShowModulatorSourceMenuIntent&) const;
    void operator() (const Arrangement::ShowTrackPresetSavePopupIntent&) const;
    void operator() (const Arrangement::LoadTrackPresetIntent&) const;
    void operator() (const Arrangement::DropTrackPresetIntent&) const;
    void operator() (const Arrangement::AddTrackFromPresetIntent&) const;
    void operator() (const Arrangement::ShowAddTrackDialogIntent&) const;
    void operator() (const Arrangement::ShowInstrumentSelectionPopupIntent&) const;
    void operator() (const Arrangement::SetMasterCollapsedIntent&) const;
    void operator() (const Arrangement::SetTrackTypeFilterIntent&) const;
    void operator() (const Arrangement::ShowSurroundPanPopupIntent&) const;
    void operator() (const Arrangement::SetLaneVisibleIntent&) const;
    void operator() (const Arrangement::SetAutomationLaneSizeIntent&) const;
    void operator() (const Arrangement::SetStripMeterModeIntent&) const;
    void operator() (const Arrangement::AddTrackIntent&) const;
    void operator() (const Arrangement::RemoveTrackIntent&) const;
    void operator() (const Arrangement::RemoveTracksIntent&) const;
    void operator() (const Arrangement::DuplicateTrackIntent&) const;
    void operator() (const Arrangement::MoveTrackIntent&) const;
    void operator() (const Arrangement::PromptTrackTimingIntent&) const;
    void operator() (const Arrangement::ExportTrackIntent&) const;
    void operator() (const Arrangement::FreezeTracksIntent&) const;
    void operator() (const Arrangement::UnfreezeTracksIntent&) const;
    void operator() (const Arrangement::BounceTrackIntent&) const;
    void operator() (const Arrangement::MoveClipToTrackIntent&) const;
    void operator() (const Arrangement::MoveClipIntent&) const;
    void operator() (const Arrangement::MoveClipByIdIntent&) const;
    void operator() (const Arrangement::DuplicateClipIntent&) const;
    void operator() (const Arrangement::DuplicateClipByIdIntent&) const;
    void operator() (const Arrangement::CommitClipResizeIntent&) const;
    void operator() (const Arrangement::CommitSampleClipEditIntent&) const;
    void operator() (const Arrangement::CommitClipFadesIntent&) const;
    void operator() (const Arrangement::StretchSampleClipIntent&) const;
    void operator() (const Arrangement::PreviewClipEditIntent&) const;
    void operator() (const Arrangement::DeleteSelectedClipsIntent&) const;
    void operator() (const Arrangement::SelectClipIntent&) const;
    void operator() (const Arrangement::OpenClipIntent&) const;
    void operator() (const Arrangement::SelectAllClipsIntent&) const;
    void operator() (const Arrangement::DeselectAllClipsIntent&) const;
    void operator() (const Arrangement::SelectClipsIntent&) const;
    void operator() (const Arrangement::AddClipAtBeatIntent&) const;
    void operator() (const Arrangement::AddClipAtLoopOrPlayheadIntent&) const;
    void operator() (const Arrangement::DeleteClipIntent&) const;
    void operator() (const Arrangement::ConvertAliasClipsIntent&) const;
    void operator() (const Arrangement::CutClipsIntent&) const;
    void operator() (const Arrangement::CopyClipsIntent&) const;
    void operator() (const Arrangement::PasteClipsIntent&) const;
    void operator() (const Arrangement::PasteClipsAsAliasIntent&) const;
    void operator() (const Arrangement::PasteClipsAtPlayheadIntent&) const;
    void operator() (const Arrangement::PasteClipsAtPlayheadAsAliasIntent&) const;
    void operator() (const Arrangement::LoadClipFromFileIntent&) const;
    void operator() (const Arrangement::SaveClipAsIntent&) const;
    void operator() (const Arrangement::ShowClipInfoIntent&) const;
    void operator() (const Arrangement::ExportClipsAsMidiIntent&) const;
    void operator() (const Arrangement::PromptRenameClipIntent&) const;
    void operator() (const Arrangement::FitClipLengthIntent&) const;
    void operator() (const Arrangement::SetClipLoopIntent&) const;
    void operator() (const Arrangement::AttachClipToSongwritingPartnerIntent&) const;
    void operator() (const Arrangement::ExtractStemsIntent&) const;
    void operator() (const Arrangement::ConvertClipToNotesIntent&) const;
    void operator() (const Arrangement::DetectChordsIntent&) const;
    void operator() (const Arrangement::MergeSelectedClipsIntent&) const;
    void operator() (const Arrangement::SplitSelectedClipsAtPlayheadIntent&) const;
    void operator() (const Arrangement::SplitClipIntent&) const;
    // The handlers for track automation lanes take -1 for the master as well as slots 0 to 127,
    // and drop an intent with another index without a message.
    void operator() (const Arrangement::ToggleTrackAutomationLanesIntent&) const;
    void operator() (const Arrangement::PromptMidiCcLaneIntent&) const;
    // Flips the lane's enabled flag as the store has it. A lane the store does not hold counts as
    // off, so the first toggle turns it on.
    void operator() (const Arrangement::ToggleAutomationLaneIntent&) const;
    void operator() (const Arrangement::ShowAutomationLaneIntent&) const;
    // Needs a slot from 0 to 127 and a parameter id that is not empty; -1 is refused here, unlike
    // in the track lane overload above.
    void operator() (const Arrangement::ShowClipAutomationLaneIntent&) const;
    void operator() (const Arrangement::ToggleClipAutomationLaneIntent&) const;
    void operator() (const Arrangement::AddAutomationPointIntent&) const;
    // Sent as merging, so the many steps of one drag may share an undo entry, whereas adding or
    // deleting a point makes an entry of its own.
    void operator() (const Arrangement::MoveAutomationPointIntent&) const;
    void operator() (const Arrangement::SetAutomationCurveIntent&) const;
    void operator() (const Arrangement::SetAutomationPointShapeIntent&) const;
    void operator() (const Arrangement::MergeAutomationPointIntent&) const;
    void operator() (const Arrangement::DeleteAutomationPointIntent&) const;
    void operator() (const Arrangement::ClearAutomationLaneIntent&) const;
    // Asks the store to empty the lane and switch it off, but not to erase it; removing a clip
    // lane does erase it.
    void operator() (const Arrangement::RemoveAutomationLaneIntent&) const;
    void operator() (const Arrangement::SimplifyAutomationIntent&) const;
    void operator() (const Arrangement::QuantizeAutomationIntent&) const;
    void operator() (const Arrangement::CopyAutomationLaneIntent&) const;
    // Track and clip lanes share one clipboard, so a lane copied from a clip can be pasted on a
    // track and the other way round. The target is the parameter named in the intent, which may
    // differ from the one copied.
    void operator() (const Arrangement::PasteAutomationLaneIntent&) const;
    // Carries the complete list of points and not a change to it: a point left out of the intent
    // is gone afterwards, and an empty list leaves the lane without points.
    void operator() (const Arrangement::EditAutomationPointsIntent&) const;
    // The handlers that edit clip lanes find the clip's content in the store by contentId. An
    // unknown id ends the edit with nothing dispatched.
    void operator() (const Arrangement::SetClipAutomationPointIntent&) const;
    void operator() (const Arrangement::MoveClipAutomationPointIntent&) const;
    void operator() (const Arrangement::SetClipAutomationCurveIntent&) const;
    void operator() (const Arrangement::SetClipAutomationPointShapeIntent&) const;
    // Has to arrive between two drags in the same clip lane. Without it, the first move of the
    // second drag could pass for a later move of the first and get no undo entry of its own.
    void operator() (const Arrangement::ClipAutomationPointDragFinishedIntent&) const;
    void operator() (const Arrangement::DeleteClipAutomationPointIntent&) const;
    void operator() (const Arrangement::ClearClipAutomationLaneIntent&) const;
    void operator() (const Arrangement::RemoveClipAutomationLaneIntent&) const;
    // Reports the number of removed points even when it is 0, but only a number above 0 makes an
    // undo entry.
    void operator() (const Arrangement::SimplifyClipAutomationIntent&) const;
    // A snap of zero or less is ignored, and a lane that already lies on the grid gives neither an
    // undo entry nor a message.
    void operator() (const Arrangement::QuantizeClipAutomationIntent&) const;
    void operator() (const Arrangement::CopyClipAutomationLaneIntent&) const;
    // Replaces the target lane's points instead of mixing the two sets. An empty clipboard leaves
    // the lane as it was.
    void operator() (const Arrangement::PasteClipAutomationLaneIntent&) const;
    void operator() (const Arrangement::EditClipAutomationPointsIntent&) const;
    void operator() (const Arrangement::SetGridSnapIntent&) const;
    void operator() (const Arrangement::SetLoopRangeIntent&) const;
    void operator() (const Arrangement::SeekIntent&) const;
    void operator() (const Arrangement::SeekToBeatIntent&) const;
    void operator() (const Arrangement::SetSongBoundsIntent&) const;
    void operator() (const Arrangement::EditTimeSignatureChangesIntent&) const;
    void operator() (const Arrangement::EditTempoAutomationIntent&) const;
    void operator() (const Arrangement::EditMarkersIntent&) const;
    void operator() (const Arrangement::EditHarmonyScaleChangesIntent&) const;
    void operator() (const Arrangement::EditHarmonyChordsIntent&) const;
    void operator() (const Arrangement::DropSampleOnTrackIntent&) const;
    void operator() (const Arrangement::DropMidiFileOnTrackIntent&) const;
    void operator() (const Arrangement::DropClipFileOnTrackIntent&) const;
    void operator() (const Arrangement::DropClipPathOnTrackIntent&) const;
    void operator() (const Arrangement::DropInstrumentOnTrackIntent&) const;
    void operator() (const Arrangement::DropEffectOnTrackIntent&) const;
    void operator() (const Arrangement::DropMidiEffectOnTrackIntent&) const;
    void operator() (const Arrangement::MoveProjectClipToTrackIntent&) const;
    void operator() (const Arrangement::PlaceRecorderTakeIntent&) const;
    void operator() (const Arrangement::DropGeneratedMidiClipIntent&) const;
    void operator() (const Arrangement::DropHarmonyChordClipIntent&) const;
    void operator() (const Arrangement::AddOrSelectTrackIntent&) const;
    void operator() (const Arrangement::InstrumentDropRejectedIntent&) const;
    void operator() (const Arrangement::DropSampleToNewTrackAtBeatIntent&) const;
    void operator() (const Arrangement::DropSampleFilesAsTracksIntent&) const;
    void operator() (const Arrangement::DropMidiFilesAsTracksIntent&) const;
    void operator() (const Arrangement::DropClipFileAsTrackIntent&) const;
    void operator() (const Arrangement::DropInstrumentAsTrackIntent&) const;
    void operator() (const Arrangement::InsertTrackWithInstrumentIntent&) const;
    void operator() (const Arrangement::DropSampleOnAudioTrackIntent&) const;
    void operator() (const Arrangement::DropSampleOnClipIntent&) const;
    void operator() (const Arrangement::DropSampleAsSamplerTrackIntent&) const;
    void operator() (const Arrangement::DropSampleAsTrackIntent&) const;
    void operator() (const Arrangement::InsertTrackWithSampleIntent&) const;
    void operator() (const Arrangement::DropSampleOnInstrumentIntent&) const;
    void operator() (const Arrangement::DropCloudSampleOnInstrumentIntent&) const;
    void operator() (const Arrangement::SampleDropRejectedIntent&) const;
    void operator() (const Arrangement::DropCloudSampleOnTrackIntent&) const;
    void operator() (const Arrangement::DropCloudSampleOnClipIntent&) const;
    void operator() (const Arrangement::DropCloudSampleAtBeatIntent&) const;
    void operator() (const Arrangement::DropCloudSampleAsTrackIntent&) const;
    void operator() (const Arrangement::DropCloudSampleAsSamplerTrackIntent&) const;
    void operator() (const Arrangement::InsertTrackWithCloudSampleIntent&) const;
};
} // namespace Virodad
