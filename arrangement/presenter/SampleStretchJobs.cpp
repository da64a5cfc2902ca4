// The presenter's sample-stretch jobs: a copy of the clip renders on the
// stretch worker; the result crosses back with callAsync through the
// completion gate and is committed as one undo step for the clip and its
// aliases, or dropped when the clip changed, the document was replaced or a
// newer job took its place. Everything here runs on the message thread.
#include "arrangement/presenter/ArrangementPresenter.h"

#include "arrangement/presenter/ArrangementIntentHandlers.h"
#include "arrangement/presenter/ClipRenderSignature.h"
#include "arrangement/presenter/StretchWorker.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"

#include <juce_events/juce_events.h>

namespace Virodad
{
using namespace VirodadStore;
using Arrangement::clipRenderSignature;

namespace
{
// Tells the operations that set the length of the whole clip from those on a part of it. The
// stretch takes its mode from them.
bool isWholeClipTimeOp (const SampleEditOp& op)
{
    return (op.type == SampleEditOp::resample || op.type == SampleEditOp::timeStretch) && op.isWholeClip();
}

int64_t sourceIdOf (const TrackContent& clip)
{
    return clip.sourceContentId != 0 ? clip.sourceContentId : clip.uniqueId;
}
} // namespace

// Records a job and hands a copy of the clip to the worker; the clip itself stays as it is until
// applyFinishedStretch. The ratio multiplies the length, so 1.5 turns 4 seconds into 6. Requests
// that cannot be rendered, or that would change nothing, return without a message.
void ArrangementPresenter::startSampleStretch (int trackIndex, int64_t contentId, double ratio, bool keepEnd)
{
    if (contentId == 0 || trackIndex < 0 || trackIndex >= 128)
        return;
    auto* clip = engineClip (trackIndex, contentId);
    // Written as a negated "greater than" so that NaN is turned away too; a test for "not above
    // zero" with <= would let it through.
    if (clip == nullptr || clip->type != TrackContent::sampleKind || ! clip->sampleLoaded
        || ! (clip->sampleLengthSeconds > 0.0) || clip->sourceAudio->getNumSamples() < 1 || ! (ratio > 0.0)
        || std::abs (ratio - 1.0) <= 1e-6)
        return;

    const uint64_t epoch = deps.store.getStateEpoch();
    const int64_t sourceId = sourceIdOf (*clip);
    // Jobs of an earlier epoch go first, else one with the same source id would block the new
    // stretch. If such a render still finishes, its job is not found and the result is dropped.
    for (auto it = stretchJobs.begin(); it != stretchJobs.end();)
        it = it->second.epoch != epoch ? stretchJobs.erase (it) : std::next (it);
    for (const auto& [id, job] : stretchJobs)
        if (job.sourceId == sourceId)
            return; // one pending job per source

    StretchJob job;
    job.jobId = ++nextStretchJobId;
    job.ratio = ratio;
    job.keepEnd = keepEnd;
    job.sourceId = sourceId;
    job.epoch = epoch;
    // The last whole-clip operation in the list decides the mode, so a resampled clip goes on
    // being resampled. With none, it is a time stretch.
    job.timeMode = SampleEditOp::timeStretch;
    for (const auto& op : clip->sampleEditOps)
        if (isWholeClipTimeOp (op))
            job.timeMode = op.type;
    // Taken from the clip before the new length goes into the copy, because it is compared with
    // the live clip when the render is done.
    job.signature = clipRenderSignature (*clip);

    // The worker gets its own object, so the clip can be edited while the render runs.
    auto copy = std::make_unique<TrackContent>();
    copy->type = TrackContent::sampleKind;
    copy->sampleFilePath = clip->sampleFilePath;
    copy->sourceAudio = clip->sourceAudio; // immutable and shared: the worker only reads it
    copy->sourceSampleRate = clip->sourceSampleRate;
    copy->sourceSampleLengthSeconds = clip->sourceSampleLengthSeconds;
    copy->sampleEditOps = clip->sampleEditOps;
    copy->sampleReverse = clip->sampleReverse;
    copy->sampleRemoveDc = clip->sampleRemoveDc;
    copy->sampleReversePolarity = clip->sampleReversePolarity;
    copy->sampleNormalize = clip->sampleNormalize;
    copy->sampleGain = clip->sampleGain;
    // A juce::var shares its arrays and objects when copied, so a plain assignment would leave the
    // worker reading the clip's own edits.
    copy->pitchEdits = clip->pitchEdits.clone();
    // The new length is in seconds and starts from the present one, not from the source's.
    // job.editOps is read after this, as it is what the clip gets when the render is installed.
    replaceWholeClipRateOp (copy->sampleEditOps, job.timeMode, ratio * clip->sampleLengthSeconds);
    job.editOps = copy->sampleEditOpsToVar();

    // The worker is made at the first stretch. The gate is filled in before that, since the
    // worker's callback captures it.
    if (stretchWorker == nullptr)
    {
        completionGate = std::make_shared<StretchCompletionGate>();
        completionGate->presenter = this;
        // The worker's copy of the gate outlives the presenter; the posted call
        // checks it on the message thread, where the destructor clears it.
        stretchWorker = std::make_unique<StretchWorker> (
            [gate = completionGate]
            {
                juce::MessageManager::callAsync (
                    [gate]
                    {
                        if (gate->presenter != nullptr)
                            gate->presenter->drainFinishedStretches();
                    });
            });
    }

    // Stored before the refresh, because buildViewModel reads the pending ratio from this map.
    stretchJobs[contentId] = job;
    stretchWorker->enqueue (contentId, job.jobId, std::move (copy));
    if (deps.refreshViews)
        deps.refreshViews();
}

// Keyed by source so that makeClipVM finds the job for aliases as well. startSampleStretch allows
// one job per source, so no entry overwrites another; contentId says which clip keepEnd applies
// to.
Arrangement::PendingStretches ArrangementPresenter::pendingStretchesBySource (uint64_t epoch) const
{
    Arrangement::PendingStretches pending;
    for (const auto& [contentId, job] : stretchJobs)
        if (job.epoch == epoch)
            pending[job.sourceId] = {job.ratio, job.keepEnd, contentId};
    return pending;
}

// Takes the finished renders from the worker and applies them one by one. It runs from the
// worker's posted call, from the timer below and from flushSampleStretches, and finding nothing to
// take is fine.
void ArrangementPresenter::drainFinishedStretches()
{
    if (stretchWorker == nullptr)
        return;
    // Clips are not changed during an export. The results stay with the worker and are tried again
    // after 250 ms, through the gate because the presenter may be gone by then.
    if (deps.engine.exportInProgress.load())
    {
        juce::Timer::callAfterDelay (250,
                                     [gate = completionGate]
                                     {
                                         if (gate->presenter != nullptr)
                                             gate->presenter->drainFinishedStretches();
                                     });
        return;
    }
    auto items = stretchWorker->takeFinished();
    for (auto& item : items)
        if (item.clip != nullptr)
            applyFinishedStretch (item.contentId, item.jobId, *item.clip);
}

// Blocks the message thread for up to timeoutMs. True means that no stretch is left; a timeout, or
// an export that holds the results back, gives false.
bool ArrangementPresenter::flushSampleStretches (int timeoutMs)
{
    if (stretchWorker == nullptr || stretchJobs.empty())
        return true;
    juce::MouseCursor::showWaitCursor();
    const bool idle = stretchWorker->waitUntilIdle (timeoutMs);
    juce::MouseCursor::hideWaitCursor();
    // Called directly, because the worker's posted call cannot run while this function holds the
    // message thread.
    drainFinishedStretches();
    if (! idle && deps.showStatusMessage)
        deps.showStatusMessage ("The stretch is still rendering; try again when it is done", 3000);
    return idle && stretchJobs.empty();
}

int ArrangementPresenter::pendingStretchCount() const
{
    return (int) stretchJobs.size();
}

namespace
{
// Holds what installRender overwrites, so restoreClip can put it back. The pointers are not owned
// and serve only within one applyFinishedStretch.
struct EngineClipBefore
{
    TrackContent* clip = nullptr;
    Track* track = nullptr;
    juce::var editOps;
    std::shared_ptr<const juce::AudioBuffer<float>> processed, secondary;
    double sampleRate = 44100.0;
    double lengthSeconds = 0.0;
    bool loaded = false;
};

// Has to run before installRender. The values are listed in the order of the struct's fields, so
// the two must be changed together.
EngineClipBefore recordClip (Track* track, TrackContent* clip)
{
    return {clip,
            track,
            clip->sampleEditOpsToVar(),
            clip->processedAudio,
            clip->unpitchedProcessedAudio,
            clip->sampleRate,
            clip->sampleLengthSeconds,
            clip->sampleLoaded};
}

// Operations, audio, rate and length change under one contents lock, so others that take it do not
// see new audio with an old length. The buffers are shared, not copied, between the clip and its
// aliases.
void installRender (Track* track, TrackContent* clip, const juce::var& editOps, const TrackContent& rendered)
{
    const Track::ContentsLockedModifier modifier (track);
    clip->setSampleEditOpsFromVar (editOps);
    clip->processedAudio = rendered.processedAudio;
    clip->unpitchedProcessedAudio = rendered.unpitchedProcessedAudio;
    clip->sampleRate = rendered.sampleRate;
    clip->sampleLengthSeconds = rendered.sampleLengthSeconds;
    clip->sampleLoaded = rendered.sampleLoaded;
    clip->markEdited();
}

// Puts back each field that installRender set, under the same lock, and marks the clip as edited
// again because its audio has changed once more.
void restoreClip (const EngineClipBefore& before)
{
    const Track::ContentsLockedModifier modifier (before.track);
    before.clip->setSampleEditOpsFromVar (before.editOps);
    before.clip->processedAudio = before.processed;
    before.clip->unpitchedProcessedAudio = before.secondary;
    before.clip->sampleRate = before.sampleRate;
    before.clip->sampleLengthSeconds = before.lengthSeconds;
    before.clip->sampleLoaded = before.loaded;
    before.clip->markEdited();
}

// A clip stretched from its left edge keeps its end; a start that would fall
// before the song's first beat is trimmed from the front instead, so the end
// and the audio under it stay where the user put them.
struct NewTiming
{
    double start, length, offset;
};

// All values are in beats. A clip at 2 with length 4, ratio 2 and its end kept would get length 8
// and start -2. The 2 beats of overhang are cut instead: start 0, length 6, offset 2 larger, and
// the end is still at 6.
NewTiming stretchedTiming (const ContentState& c, double ratio, bool keepEnd)
{
    NewTiming t{c.startBeat, ratio * c.lengthBeats, ratio * c.contentStartOffset};
    if (keepEnd)
    {
        t.start = c.startBeat + c.lengthBeats - t.length;
        if (t.start < 0.0)
        {
            const double overhang = -t.start;
            t.start = 0.0;
            t.offset += overhang;
            t.length -= overhang;
        }
    }
    return t;
}
} // namespace

// Checks that the result still fits, installs it in the engine clips, then commits it to the
// store. If the store did not take it, the engine clips are put back, so that engine and state
// agree again.
void ArrangementPresenter::applyFinishedStretch (int64_t contentId, int64_t jobId, TrackContent& rendered)
{
    auto found = stretchJobs.find (contentId);
    if (found == stretchJobs.end() || found->second.jobId != jobId)
        return; // a newer job replaced this one
    const StretchJob job = found->second;
    // Erased before the other checks, so that every way out leaves the stretch no longer pending.
    // The copy above is needed because erasing destroys the entry.
    stretchJobs.erase (found);

    // The destructor runs at each return below, so the views also lose the pending ratio when the
    // result is dropped.
    const struct RefreshAtEnd
    {
        ArrangementPresenter::Dependencies& d;
        ~RefreshAtEnd()
        {
            if (d.refreshViews)
                d.refreshViews();
        }
    } refreshAtEnd{deps};

    if (job.epoch != deps.store.getStateEpoch())
        return;
    const auto& state = deps.store.getState();
    const auto* stored = state.findContent (contentId);
    if (stored == nullptr)
        return;
    // Copied, because the dispatches below change the stored clip while its new timing and fades
    // are worked out from the old values.
    const ContentState clipState = *stored;
    std::vector<ContentState> aliases;
    // Collects the other clips of the same source. The stretched clip may itself be an alias, in
    // which case the original is among them.
    for (const auto& [id, content] : state.contents)
    {
        const int64_t source = content.sourceContentId != 0 ? content.sourceContentId : content.id;
        if (id != contentId && source == job.sourceId)
            aliases.push_back (content);
    }

    auto* track = engineTrack (clipState.trackIndex);
    auto* clip = engineClip (clipState.trackIndex, contentId);
    if (track == nullptr || clip == nullptr)
        return;
    if (! rendered.sampleLoaded)
    {
        juce::Logger::writeToLog ("Arrangement stretch: the render failed; the clip is unchanged");
        if (deps.showStatusMessage)
            deps.showStatusMessage ("The stretch could not be rendered", 3000);
        return;
    }
    // An edit made since the job started shows here. Moving the clip or changing its fades does
    // not, as they are not in the signature.
    if (clipRenderSignature (*clip) != job.signature)
    {
        if (deps.showStatusMessage)
            deps.showStatusMessage ("The stretch was discarded: the clip changed while it was rendering", 3000);
        return;
    }

    std::vector<EngineClipBefore> changed;
    changed.push_back (recordClip (track, clip));
    installRender (track, clip, job.editOps, rendered);
    // Points into aliases, which must not grow from here on.
    std::vector<const ContentState*> installedAliases;
    for (const auto& alias : aliases)
    {
        auto* aliasTrack = engineTrack (alias.trackIndex);
        auto* aliasClip = engineClip (alias.trackIndex, alias.id);
        // An alias that is gone from the engine, or whose render inputs differ from the job's, is
        // passed over and keeps its audio and its timing.
        if (aliasTrack == nullptr || aliasClip == nullptr || clipRenderSignature (*aliasClip) != job.signature)
            continue;
        changed.push_back (recordClip (aliasTrack, aliasClip));
        installRender (aliasTrack, aliasClip, job.editOps, rendered);
        installedAliases.push_back (&alias);
    }

    const double ratio = job.ratio;
    const auto label = job.timeMode == SampleEditOp::timeStretch ? "Stretch clip playtime" : "Resample clip playtime";
    inTransaction (
        label,
        [&]
        {
            ModifySampleBufferAction modify;
            modify.contentId = contentId;
            modify.sampleEditOpsData = job.editOps;
            modify.sampleLengthSeconds = rendered.sampleLengthSeconds;
            dispatchWithUndo (deps.store, modify, "Modify sample", UndoKind::undoable);

            // Used for the clip and its aliases alike. Fade lengths follow the ratio, so 0.5 beats
            // at 1.5 become 0.75, while curves and flags are passed on unchanged.
            auto resizeAndFade = [&] (const ContentState& c, const NewTiming& t)
            {
                ResizeContentAction resize;
                resize.contentId = c.id;
                resize.newStartBeat = t.start;
                resize.newLengthBeats = t.length;
                resize.newContentStartOffset = t.offset;
                resize.newLoopLengthBeats = -1.0;
                dispatchWithUndo (deps.store, resize, "Resize clip", UndoKind::merging);
                SetContentFadesAction fades;
                fades.contentId = c.id;
                fades.fadeInBeats = ratio * c.fadeInBeats;
                fades.fadeOutBeats = ratio * c.fadeOutBeats;
                fades.fadeInCurveY = c.fadeInCurveY;
                fades.fadeOutCurveY = c.fadeOutCurveY;
                fades.fadeInIsAuto = c.fadeInIsAuto;
                fades.fadeOutIsAuto = c.fadeOutIsAuto;
                fades.fadeInUserSized = c.fadeInUserSized;
                fades.fadeOutUserSized = c.fadeOutUserSized;
                dispatchWithUndo (deps.store, fades, "Adjust clip fades", UndoKind::merging);
            };
            resizeAndFade (clipState, stretchedTiming (clipState, ratio, job.keepEnd));
            std::vector<int> tracks{clipState.trackIndex};
            for (const auto* alias : installedAliases)
            {
                // Aliases keep their start even when the stretched clip kept its end.
                resizeAndFade (*alias, {alias->startBeat, ratio * alias->lengthBeats, ratio * alias->contentStartOffset});
                tracks.push_back (alias->trackIndex);
            }
            // The new lengths can create or end overlaps. A track is listed twice when it holds
            // both the clip and an alias.
            queueAutoCrossfade (tracks);
        });

    // The state is read again after the transaction, and the edit operations, compared as text,
    // tell whether the change went in.
    const auto* after = deps.store.getState().findContent (contentId);
    const bool took = after != nullptr
                      && juce::JSON::toString (after->sampleEditOpsData, true) == juce::JSON::toString (job.editOps, true);
    if (took)
    {
        if (deps.reloadSampleEditor)
            deps.reloadSampleEditor (contentId);
        stopLoopPreviewOf (contentId);
    }
    else
    {
        // Covers the aliases too, since each was recorded before its render was installed.
        for (const auto& before : changed)
            restoreClip (before);
    }
}

} // namespace Virodad
