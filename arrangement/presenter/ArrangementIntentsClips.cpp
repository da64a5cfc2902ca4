// Clip gestures: moves and duplicates (through the shell), live previews and
// their commits, selection, clipboard, properties and the shell's clip tools.

#include "arrangement/presenter/ArrangementIntentHandlers.h"

#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "widgets/ThemedDialog.h"

namespace Virodad
{
using namespace Arrangement;
using namespace VirodadStore;

namespace
{
// Runs one move or duplicate service inside a named transaction, then queues the crossfade pass
// for the source and target tracks. The service comes first, so the pass is requested for the
// arrangement as the gesture left it. clip is only handed through to callService: handlers that
// look the clip up pass it in, while the by-id handlers pass nullptr and ignore the parameter.
template <typename MoveIntent, typename Service>
void moveOrClone (ArrangementPresenter& p, const MoveIntent& i, const juce::String& label, TrackContent* clip,
                  Service&& callService)
{
    // The callback captures by reference, including locals of the calling handler, so it is valid
    // only while this call is running and must not be stored.
    p.inTransaction (label,
                           [&]
                           {
                               callService (clip);
                               // A move within one track lists that track twice: on track 3 the
                               // list is {3, 3}. From track 2 to track 5 it is {2, 5}, because
                               // both the gap left behind and the new neighbours can change
                               // overlaps.
                               p.queueAutoCrossfade ({i.trackIndex, i.targetTrackIndex});
                           });
}
} // namespace

void ArrangementIntentVisitor::operator() (const MoveClipToTrackIntent& i) const
{
    // Services are optional. An unset one ends the gesture here, before a transaction is opened.
    if (! p.deps.moveClipToTrack)
        return;
    auto* clip = p.engineClip (i.trackIndex, i.contentId);
    if (clip == nullptr)
        return;
    // The label depends on the target: track 2 to track 2 gives "Move clip", track 2 to track 5
    // gives "Move clip to track".
    moveOrClone (p, i, i.targetTrackIndex == i.trackIndex ? "Move clip" : "Move clip to track", clip,
                 [&] (TrackContent* c) { p.deps.moveClipToTrack (i.trackIndex, c, i.targetTrackIndex, i.beat); });
}

void ArrangementIntentVisitor::operator() (const MoveClipIntent& i) const
{
    if (! p.deps.moveClip)
        return;
    auto* clip = p.engineClip (i.trackIndex, i.contentId);
    if (clip == nullptr)
        return;
    moveOrClone (p, i, "Move clip", clip,
                 [&] (TrackContent* c) { p.deps.moveClip (i.trackIndex, c, i.targetTrackIndex, i.beat); });
}

void ArrangementIntentVisitor::operator() (const MoveClipByIdIntent& i) const
{
    // The by-id form does no engine lookup. The id goes to the service as it is, so an id without
    // a clip is for the service to deal with, and the transaction is opened either way.
    if (! p.deps.moveClipById)
        return;
    moveOrClone (p, i, "Move clip", nullptr,
                 [&] (TrackContent*) { p.deps.moveClipById (i.trackIndex, i.contentId, i.targetTrackIndex, i.beat); });
}

void ArrangementIntentVisitor::operator() (const DuplicateClipIntent& i) const
{
    if (! p.deps.cloneClip)
        return;
    auto* clip = p.engineClip (i.trackIndex, i.contentId);
    if (clip == nullptr)
        return;
    // asAlias goes to the service unchanged; the transaction, its label and the crossfade request
    // are the same for a copy and an alias.
    moveOrClone (p, i, "Duplicate clip", clip,
                 [&] (TrackContent* c) { p.deps.cloneClip (i.trackIndex, c, i.targetTrackIndex, i.beat, i.asAlias); });
}

void ArrangementIntentVisitor::operator() (const DuplicateClipByIdIntent& i) const
{
    if (! p.deps.cloneClipById)
        return;
    moveOrClone (p, i, "Duplicate clip", nullptr,
                 [&] (TrackContent*)
                 { p.deps.cloneClipById (i.trackIndex, i.contentId, i.targetTrackIndex, i.beat, i.asAlias); });
}

//==============================================================================
void ArrangementIntentVisitor::operator() (const PreviewClipEditIntent& i) const
{
    // The index is range checked before the engine is asked for the track, so a gesture outside
    // the track range changes nothing.
    auto* track = inTrackRange (i.trackIndex) ? p.engineTrack (i.trackIndex) : nullptr;
    if (track == nullptr)
        return;
    // Taken before the clip is looked up and held until the handler returns, so the lookup and the
    // field writes happen under one guard.
    const Track::ContentsModifyGuard guard (track);
    if (auto* clip = p.engineClip (i.trackIndex, i.contentId))
    {
        // The values go straight into the engine clip and no store action is sent, so a preview
        // creates no undo step. The commit handlers later read the result back from this clip.
        // Each field is overwritten, so the sender must fill in the ones its gesture leaves alone
        // as well.
        clip->startBeat = i.startBeat;
        clip->lengthBeats = i.lengthBeats;
        clip->contentStartOffset = i.contentStartOffset;
        clip->fadeInBeats = i.fadeInBeats;
        clip->fadeOutBeats = i.fadeOutBeats;
        clip->fadeInCurveY = i.fadeInCurveY;
        clip->fadeOutCurveY = i.fadeOutCurveY;
        clip->sampleGain = i.sampleGain;
        clip->loopLengthBeats = i.loopLengthBeats;
    }
}

void ArrangementIntentVisitor::operator() (const CommitClipResizeIntent& i) const
{
    // The intent only says which clip was resized. The new geometry is read from the engine clip,
    // where the preview wrote it, so the last preview must arrive before this commit.
    auto* clip = p.engineClip (i.trackIndex, i.contentId);
    if (clip == nullptr)
        return;
    p.inTransaction ("Resize clip",
                           [&]
                           {
                               ResizeContentAction resize;
                               resize.contentId = i.contentId;
                               resize.newStartBeat = clip->startBeat;
                               resize.newLengthBeats = clip->lengthBeats;
                               resize.newContentStartOffset = clip->contentStartOffset;
                               resize.newLoopLengthBeats = clip->loopLengthBeats;
                               send (resize, "Resize clip", UndoKind::merging);
                               p.queueAutoCrossfade ({i.trackIndex});
                           });
    // Notes are rebuilt only after the transaction, then the views are refreshed, so they draw the
    // rebuilt notes.
    if (auto* track = p.engineTrack (i.trackIndex))
    {
        track->rebuildNotesFromContent (p.deps.engine.getTempoMap());
        if (p.deps.refreshViews)
            p.deps.refreshViews();
        // The clip is looked up again instead of reusing the pointer from before the transaction,
        // since the dispatch and the rebuild may have changed the track's contents.
        auto* after = p.engineClip (i.trackIndex, i.contentId);
        if (after != nullptr && after->type == TrackContent::sampleKind && p.deps.reloadSampleEditor)
            p.deps.reloadSampleEditor (i.contentId);
    }
    p.stopLoopPreviewOf (i.contentId);
}

void ArrangementIntentVisitor::operator() (const CommitClipFadesIntent& i) const
{
    // At this point the engine clip holds the dragged fades while the store still holds the
    // earlier ones. The comparison below relies on that difference.
    auto* clip = p.engineClip (i.trackIndex, i.contentId);
    if (clip == nullptr)
        return;
    SetContentFadesAction fades;
    fades.contentId = i.contentId;
    fades.fadeInBeats = clip->fadeInBeats;
    fades.fadeOutBeats = clip->fadeOutBeats;
    fades.fadeInCurveY = clip->fadeInCurveY;
    fades.fadeOutCurveY = clip->fadeOutCurveY;
    // Without a stored entry the automatic and user sized flags keep the action's defaults, and
    // only lengths and curves are set.
    if (const auto* stored = p.deps.store.getState().findContent (i.contentId))
    {
        // Dragging an automatic fade marks it user sized, so the crossfade pass keeps it.
        fades.fadeInIsAuto = stored->fadeInIsAuto;
        // Only a changed length counts, not a changed curve. With a stored automatic fade of 0.5
        // beats, a clip value of 0.75 differs by 0.25 and sets the flag; a clip value of 0.5
        // leaves the flag as stored. A fade that is not automatic gets false. The small tolerance
        // keeps rounding noise from counting as a drag.
        fades.fadeInUserSized = stored->fadeInIsAuto
                                && (stored->fadeInUserSized || std::abs (clip->fadeInBeats - stored->fadeInBeats) > 1e-9);
        fades.fadeOutIsAuto = stored->fadeOutIsAuto;
        // Judged separately from the fade in, so dragging one end does not mark the other.
        fades.fadeOutUserSized = stored->fadeOutIsAuto
                                 && (stored->fadeOutUserSized
                                     || std::abs (clip->fadeOutBeats - stored->fadeOutBeats) > 1e-9);
    }
    // Must follow the comparison: once the store has the new lengths, there is no difference left
    // to detect.
    send (fades, "Adjust clip fades", UndoKind::merging);
    if (p.deps.refreshViews)
        p.deps.refreshViews();
}

void ArrangementIntentVisitor::operator() (const CommitSampleClipEditIntent& i) const
{
    auto* clip = p.engineClip (i.trackIndex, i.contentId);
    if (clip == nullptr || clip->type != TrackContent::sampleKind)
        return;
    // The rebuild keeps the current audio when its processing signature still matches.
    {
        // The inner scope releases the guard before the editor, gain and refresh callbacks run, so
        // they are not called while it is held.
        const Track::ContentsModifyGuard guard (p.engineTrack (i.trackIndex));
        clip->rebuildProcessedAudio();
    }
    if (p.deps.reloadSampleEditor)
        p.deps.reloadSampleEditor (i.contentId);
    // The gain comes from the engine clip, where the preview left it; the intent is used only to
    // find the clip.
    if (p.deps.setSampleGain)
        p.deps.setSampleGain (i.contentId, clip->sampleGain);
    if (p.deps.refreshViews)
        p.deps.refreshViews();
}

void ArrangementIntentVisitor::operator() (const StretchSampleClipIntent& i) const
{
    p.startSampleStretch (i.trackIndex, i.contentId, i.ratio, i.keepEnd);
}

//==============================================================================
void ArrangementIntentVisitor::operator() (const DeleteClipIntent& i) const
{
    if (! p.deps.deleteClip)
        return;
    auto* clip = p.engineClip (i.trackIndex, i.contentId);
    if (clip == nullptr)
        return;
    p.inTransaction ("Delete clip",
                           [&]
                           {
                               // The pointer must not be used after this call. The crossfade
                               // request needs only the track index.
                               p.deps.deleteClip (i.trackIndex, clip);
                               p.queueAutoCrossfade ({i.trackIndex});
                           });
}

void ArrangementIntentVisitor::operator() (const DeleteSelectedClipsIntent&) const
{
    if (! p.deps.deleteSelectedClips)
        return;
    // Collected before the delete, because afterwards the selected clips can no longer tell which
    // tracks they were on.
    const auto tracks = p.tracksOfSelectedClips();
    p.inTransaction ("Delete selected clips",
                           [&]
                           {
                               p.deps.deleteSelectedClips();
                               p.queueAutoCrossfade (tracks);
                           });
}

void ArrangementIntentVisitor::operator() (const CutClipsIntent&) const
{
    // Read before the cut for the same reason as in the delete: the cut takes the selected clips
    // away.
    const auto tracks = p.tracksOfSelectedClips();
    p.inTransaction ("Cut",
                           [&]
                           {
                               send (CutSelectionAction{}, "Cut", UndoKind::undoable);
                               p.queueAutoCrossfade (tracks);
                           });
}

void ArrangementIntentVisitor::operator() (const CopyClipsIntent&) const
{
    send (CopySelectionAction{}, "Copy", UndoKind::undoable);
}

// The four paste intents share one presenter method. The last argument asks for aliases, and the
// playhead variants read the beat when the intent is handled instead of carrying one.
void ArrangementIntentVisitor::operator() (const PasteClipsIntent& i) const { p.pasteClips (i.trackIndex, i.beat, false); }
void ArrangementIntentVisitor::operator() (const PasteClipsAsAliasIntent& i) const { p.pasteClips (i.trackIndex, i.beat, true); }
void ArrangementIntentVisitor::operator() (const PasteClipsAtPlayheadIntent& i) const { p.pasteClips (i.trackIndex, p.playheadBeat(), false); }
void ArrangementIntentVisitor::operator() (const PasteClipsAtPlayheadAsAliasIntent& i) const { p.pasteClips (i.trackIndex, p.playheadBeat(), true); }

void ArrangementIntentVisitor::operator() (const SelectAllClipsIntent&) const
{
    // Selection changes go to the store as silent, unlike the edits, which are sent as undoable or
    // merging.
    send (SelectAllContentsAction{}, "Select all", UndoKind::silent);
}

void ArrangementIntentVisitor::operator() (const SelectClipsIntent& i) const
{
    send (SelectContentsAction{i.contentIds, {}}, "Select clips", UndoKind::silent);
}

void ArrangementIntentVisitor::operator() (const SelectClipIntent& i) const
{
    // Single clip selection, opening and deselecting are forwarded to the content editor, not
    // dispatched to the store from here. Without that connection they do nothing.
    if (p.deps.sendContentEditorIntent)
        p.deps.sendContentEditorIntent (ContentEditor::SelectContentIntent{i.trackIndex, i.contentId});
}

void ArrangementIntentVisitor::operator() (const OpenClipIntent& i) const
{
    if (p.deps.sendContentEditorIntent)
        p.deps.sendContentEditorIntent (ContentEditor::OpenContentIntent{i.trackIndex, i.contentId});
}

void ArrangementIntentVisitor::operator() (const DeselectAllClipsIntent&) const
{
    if (p.deps.sendContentEditorIntent)
        p.deps.sendContentEditorIntent (ContentEditor::DeselectAllContentIntent{});
}

void ArrangementIntentVisitor::operator() (const ConvertAliasClipsIntent& i) const
{
    send (ConvertAliasContentsAction{i.contentIds, {}}, "Convert alias clips", UndoKind::undoable);
}

//==============================================================================
void ArrangementIntentVisitor::operator() (const PromptRenameClipIntent& i) const
{
    auto* clip = p.engineClip (i.trackIndex, i.contentId);
    if (clip == nullptr)
        return;
    // The answer can arrive after this handler has returned, so the callback holds copies of the
    // id and a weak reference to the alive flag, and neither the clip pointer nor the intent.
    std::weak_ptr<bool> alive = p.aliveFlag;
    auto* presenter = &p;
    const int64_t id = i.contentId;
    ThemedDialog::showTextInput (
        "Rename Clip", "Enter new clip name:", clip->name,
        [presenter, alive, id] (const juce::String& text)
        {
            // The order matters: the weak pointer is tested before it is locked and read, and the
            // presenter is touched only once the flag has proved true. Empty text leaves the name
            // as it was.
            if (alive.expired() || ! *alive.lock() || text.isEmpty())
                return;
            dispatchWithUndo (presenter->deps.store, RenameContentAction{id, text, {}}, "Rename clip",
                              UndoKind::undoable);
        },
        p.deps.shell);
}

void ArrangementIntentVisitor::operator() (const FitClipLengthIntent& i) const
{
    // The lookup only confirms that the clip exists; the action itself works by id.
    if (p.engineClip (i.trackIndex, i.contentId) != nullptr)
        send (ResetContentLengthToAutoAction{i.contentId, {}}, "Fit clip length to content", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const SetClipLoopIntent& i) const
{
    if (p.engineClip (i.trackIndex, i.contentId) == nullptr)
        return;
    // The store gets the loop first, then the track rebuilds its notes, then the views refresh.
    // Refreshing earlier would show the notes of the old loop.
    send (SetContentLoopAction{i.contentId, i.loopLengthBeats, i.allowLooping, {}}, "Set clip loop", UndoKind::undoable);
    if (auto* track = p.engineTrack (i.trackIndex))
        track->rebuildNotesFromContent (p.deps.engine.getTempoMap());
    if (p.deps.refreshViews)
        p.deps.refreshViews();
}

void ArrangementIntentVisitor::operator() (const SplitClipIntent& i) const
{
    if (p.engineClip (i.trackIndex, i.contentId) == nullptr)
        return;
    // Without splitSelected only the named clip is split. With it, the named clip just has to
    // exist, and is split only if it is selected too.
    if (! i.splitSelected)
    {
        send (SplitContentAction{i.contentId, i.splitAtBeat, {}}, "Split clip", UndoKind::undoable);
    }
    else
    {
        std::vector<juce::int64> selected;
        // The selection is taken from the engine clips' own flags. Indices from 0 to 127 are
        // tried, and those without a track are skipped.
        for (int t = 0; t < 128; ++t)
            if (auto* track = p.engineTrack (t))
                for (auto* clip : track->contents)
                    if (clip != nullptr && clip->selected)
                        selected.push_back (clip->uniqueId);
        p.inTransaction ("Split clips",
                               [&]
                               {
                                   // The split action carries a beat but no ids, so the store's
                                   // selection must match the engine's first. With clips 11 and 14
                                   // selected and a split at beat 8, the store selects {11, 14}
                                   // and then splits that selection at 8.
                                   send (SelectContentsAction{selected, {}}, "Select clips", UndoKind::silent);
                                   send (SplitSelectedClipsAction{i.splitAtBeat, {}}, "Split selected clips",
                                         UndoKind::undoable);
                               });
    }
    if (p.deps.refreshViews)
        p.deps.refreshViews();
}

//==============================================================================
// Services of the shell; the ones that take the clip look it up first.
void ArrangementIntentVisitor::operator() (const AddClipAtBeatIntent& i) const
{
    if (inTrackRange (i.trackIndex) && p.deps.addClipAtBeat)
        p.deps.addClipAtBeat (i.trackIndex, i.beat);
}

void ArrangementIntentVisitor::operator() (const AddClipAtLoopOrPlayheadIntent& i) const
{
    if (inTrackRange (i.trackIndex) && p.deps.addClipAtLoopOrPlayhead)
        p.deps.addClipAtLoopOrPlayhead (i.trackIndex);
}

void ArrangementIntentVisitor::operator() (const LoadClipFromFileIntent& i) const
{
    if (inTrackRange (i.trackIndex) && p.deps.loadClipFromFile)
        p.deps.loadClipFromFile (i.trackIndex, i.beat);
}

namespace
{
// Calls a clip service only when it is set and the clip is found; otherwise the request is dropped
// quietly. The service is tested first, which saves the lookup when there is nothing to call.
template <typename Fn>
void withClip (ArrangementPresenter& p, const Fn& service, int trackIndex, int64_t contentId)
{
    if (! service)
        return;
    if (auto* clip = p.engineClip (trackIndex, contentId))
        service (trackIndex, clip);
}
} // namespace

void ArrangementIntentVisitor::operator() (const SaveClipAsIntent& i) const { withClip (p, p.deps.saveClipAs, i.trackIndex, i.contentId); }
void ArrangementIntentVisitor::operator() (const ShowClipInfoIntent& i) const { withClip (p, p.deps.showClipInfo, i.trackIndex, i.contentId); }
void ArrangementIntentVisitor::operator() (const AttachClipToSongwritingPartnerIntent& i) const { withClip (p, p.deps.attachClipToSongwritingPartner, i.trackIndex, i.contentId); }
void ArrangementIntentVisitor::operator() (const ExtractStemsIntent& i) const { withClip (p, p.deps.extractStems, i.trackIndex, i.contentId); }
void ArrangementIntentVisitor::operator() (const ConvertClipToNotesIntent& i) const { withClip (p, p.deps.convertClipToNotes, i.trackIndex, i.contentId); }
void ArrangementIntentVisitor::operator() (const DetectChordsIntent& i) const { withClip (p, p.deps.detectChords, i.trackIndex, i.contentId); }

void ArrangementIntentVisitor::operator() (const ExportClipsAsMidiIntent& i) const
{
    // This service takes just the content id, so it bypasses withClip and no engine lookup is
    // made.
    if (p.deps.exportClipsAsMidi)
        p.deps.exportClipsAsMidi (i.contentId);
}

void ArrangementIntentVisitor::operator() (const MergeSelectedClipsIntent& i) const
{
    // Only the track index is passed on; the service has to find the selected clips itself.
    if (inTrackRange (i.trackIndex) && p.deps.mergeSelectedClips)
        p.deps.mergeSelectedClips (i.trackIndex);
}

void ArrangementIntentVisitor::operator() (const SplitSelectedClipsAtPlayheadIntent&) const
{
    // Neither a beat nor a clip list is passed, so the service determines both. This differs from
    // SplitClipIntent, which carries its beat and dispatches to the store.
    if (p.deps.splitSelectedClips)
        p.deps.splitSelectedClips();
}
} // namespace Virodad
