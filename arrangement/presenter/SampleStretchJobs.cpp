#include "arrangement/presenter/SampleStretchJobs.h"

#include "arrangement/presenter/ArrangementIntentHandlers.h"
#include "arrangement/presenter/ClipRenderSignature.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"

#include <juce_events/juce_events.h>

#include <chrono>

namespace Virodad
{
using namespace VirodadStore;
using Arrangement::clipRenderSignature;

//==============================================================================
SampleStretchJobs::Worker::Worker (std::function<void()> finishedCallback)
    : onJobFinished (std::move (finishedCallback)), thread ([this] { run(); })
{
}

SampleStretchJobs::Worker::~Worker()
{
    stop();
}

void SampleStretchJobs::Worker::enqueue (WorkItem item)
{
    if (item.clip == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (stopping)
            return; // the copy goes with the item
        queue.push_back (std::move (item));
    }
    workAvailable.notify_one();
}

std::vector<SampleStretchJobs::WorkItem> SampleStretchJobs::Worker::takeFinished()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return std::exchange (finished, {});
}

bool SampleStretchJobs::Worker::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    return idle.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, timeoutMs)),
                          [this] { return stopping || (queue.empty() && ! busy); });
}

void SampleStretchJobs::Worker::stop()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
        queue.clear();
    }
    workAvailable.notify_all();
    idle.notify_all();
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    const std::lock_guard<std::mutex> lock (mutex);
    finished.clear();
}

void SampleStretchJobs::Worker::run()
{
    for (;;)
    {
        WorkItem item;
        {
            std::unique_lock<std::mutex> lock (mutex);
            workAvailable.wait (lock, [this] { return stopping || ! queue.empty(); });
            if (stopping)
                return;
            item = std::move (queue.front());
            queue.pop_front();
            busy = true;
        }
        try
        {
            const auto result = item.clip->renderProcessedAudio (true);
            item.clip->adoptProcessedAudio (result);
        }
        catch (...)
        {
            item.clip->sampleLoaded = false;
        }
        try
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                finished.push_back (std::move (item));
                busy = false;
            }
            idle.notify_all();
            if (onJobFinished)
                onJobFinished();
        }
        catch (...)
        {
        }
    }
}

//==============================================================================
SampleStretchJobs::SampleStretchJobs (ArrangementPresenter& o) : owner (o) {}

SampleStretchJobs::~SampleStretchJobs()
{
    if (gate != nullptr)
        gate->jobs = nullptr;
    if (worker != nullptr)
        worker->stop();
}

namespace
{
bool isWholeClipTimeOp (const SampleEditOp& op)
{
    return (op.type == SampleEditOp::resample || op.type == SampleEditOp::timeStretch) && op.isWholeClip();
}

int64_t sourceIdOf (const TrackContent& clip)
{
    return clip.sourceContentId != 0 ? clip.sourceContentId : clip.uniqueId;
}
} // namespace

void SampleStretchJobs::start (int trackIndex, int64_t contentId, double ratio, bool keepEnd)
{
    if (contentId == 0 || trackIndex < 0 || trackIndex >= 128)
        return;
    auto* clip = owner.engineClip (trackIndex, contentId);
    if (clip == nullptr || clip->type != TrackContent::sampleKind || ! clip->sampleLoaded
        || ! (clip->sampleLengthSeconds > 0.0) || clip->sourceAudio->getNumSamples() < 1 || ! (ratio > 0.0)
        || std::abs (ratio - 1.0) <= 1e-6)
        return;

    const uint64_t epoch = owner.deps.store.getStateEpoch();
    const int64_t sourceId = sourceIdOf (*clip);
    for (auto it = jobs.begin(); it != jobs.end();)
        it = it->second.epoch != epoch ? jobs.erase (it) : std::next (it);
    for (const auto& [id, job] : jobs)
        if (job.sourceId == sourceId)
            return; // one pending job per source

    Job job;
    job.jobId = ++nextJobId;
    job.ratio = ratio;
    job.keepEnd = keepEnd;
    job.sourceId = sourceId;
    job.epoch = epoch;
    job.timeMode = SampleEditOp::timeStretch;
    for (const auto& op : clip->sampleEditOps)
        if (isWholeClipTimeOp (op))
            job.timeMode = op.type;
    job.signature = clipRenderSignature (*clip);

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
    copy->pitchEdits = clip->pitchEdits.clone();
    replaceWholeClipRateOp (copy->sampleEditOps, job.timeMode, ratio * clip->sampleLengthSeconds);
    job.editOps = copy->sampleEditOpsToVar();

    if (worker == nullptr)
    {
        gate = std::make_shared<CompletionGate>();
        gate->jobs = this;
        std::weak_ptr<CompletionGate> weakGate = gate;
        worker = std::make_unique<Worker> (
            [weakGate]
            {
                juce::MessageManager::callAsync (
                    [weakGate]
                    {
                        if (auto g = weakGate.lock(); g != nullptr && g->jobs != nullptr)
                            g->jobs->drainFinished();
                    });
            });
    }

    jobs[contentId] = job;
    worker->enqueue ({contentId, job.jobId, std::move (copy)});
    if (owner.deps.refreshViews)
        owner.deps.refreshViews();
}

Arrangement::PendingStretches SampleStretchJobs::pendingBySource (uint64_t epoch) const
{
    Arrangement::PendingStretches pending;
    for (const auto& [contentId, job] : jobs)
        if (job.epoch == epoch)
            pending[job.sourceId] = {job.ratio, job.keepEnd, contentId};
    return pending;
}

void SampleStretchJobs::drainFinished()
{
    if (worker == nullptr)
        return;
    if (owner.deps.engine.exportInProgress.load())
    {
        std::weak_ptr<CompletionGate> weakGate = gate;
        juce::Timer::callAfterDelay (250,
                                     [weakGate]
                                     {
                                         if (auto g = weakGate.lock(); g != nullptr && g->jobs != nullptr)
                                             g->jobs->drainFinished();
                                     });
        return;
    }
    auto items = worker->takeFinished();
    for (auto& item : items)
        if (item.clip != nullptr)
            applyFinished (item);
}

bool SampleStretchJobs::flush (int timeoutMs)
{
    if (worker == nullptr || jobs.empty())
        return true;
    juce::MouseCursor::showWaitCursor();
    const bool idle = worker->waitUntilIdle (timeoutMs);
    juce::MouseCursor::hideWaitCursor();
    drainFinished();
    if (! idle && owner.deps.showStatusMessage)
        owner.deps.showStatusMessage ("The stretch is still rendering; try again when it is done");
    return idle && jobs.empty();
}

namespace
{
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

void SampleStretchJobs::applyFinished (WorkItem& item)
{
    auto found = jobs.find (item.contentId);
    if (found == jobs.end() || found->second.jobId != item.jobId)
        return; // a newer job replaced this one
    const Job job = found->second;
    jobs.erase (found);

    auto& deps = owner.deps;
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
    const auto* stored = state.findContent (item.contentId);
    if (stored == nullptr)
        return;
    const ContentState clipState = *stored;
    std::vector<ContentState> aliases;
    for (const auto& [id, content] : state.contents)
    {
        const int64_t source = content.sourceContentId != 0 ? content.sourceContentId : content.id;
        if (id != item.contentId && source == job.sourceId)
            aliases.push_back (content);
    }

    auto* track = owner.engineTrack (clipState.trackIndex);
    auto* clip = owner.engineClip (clipState.trackIndex, item.contentId);
    if (track == nullptr || clip == nullptr)
        return;
    if (! item.clip->sampleLoaded)
    {
        juce::Logger::writeToLog ("Arrangement stretch: the render failed; the clip is unchanged");
        if (deps.showStatusMessage)
            deps.showStatusMessage ("The stretch could not be rendered");
        return;
    }
    if (clipRenderSignature (*clip) != job.signature)
    {
        if (deps.showStatusMessage)
            deps.showStatusMessage ("The stretch was discarded: the clip changed while it was rendering");
        return;
    }

    std::vector<EngineClipBefore> changed;
    changed.push_back (recordClip (track, clip));
    installRender (track, clip, job.editOps, *item.clip);
    std::vector<const ContentState*> installedAliases;
    for (const auto& alias : aliases)
    {
        auto* aliasTrack = owner.engineTrack (alias.trackIndex);
        auto* aliasClip = owner.engineClip (alias.trackIndex, alias.id);
        if (aliasTrack == nullptr || aliasClip == nullptr || clipRenderSignature (*aliasClip) != job.signature)
            continue;
        changed.push_back (recordClip (aliasTrack, aliasClip));
        installRender (aliasTrack, aliasClip, job.editOps, *item.clip);
        installedAliases.push_back (&alias);
    }

    const double ratio = job.ratio;
    const auto label = job.timeMode == SampleEditOp::timeStretch ? "Stretch clip playtime" : "Resample clip playtime";
    owner.inTransaction (
        label,
        [&]
        {
            ModifySampleBufferAction modify;
            modify.contentId = item.contentId;
            modify.sampleEditOpsData = job.editOps;
            modify.sampleLengthSeconds = item.clip->sampleLengthSeconds;
            dispatchWithUndo (deps.store, modify, "Modify sample", UndoKind::undoable);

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
                resizeAndFade (*alias, {alias->startBeat, ratio * alias->lengthBeats, ratio * alias->contentStartOffset});
                tracks.push_back (alias->trackIndex);
            }
            owner.queueAutoCrossfade (tracks);
        });

    const auto* after = deps.store.getState().findContent (item.contentId);
    const bool took = after != nullptr
                      && juce::JSON::toString (after->sampleEditOpsData, true) == juce::JSON::toString (job.editOps, true);
    if (took)
    {
        if (deps.reloadSampleEditor)
            deps.reloadSampleEditor (item.contentId);
        owner.stopLoopPreviewOf (item.contentId);
    }
    else
    {
        for (const auto& before : changed)
            restoreClip (before);
    }
}

//==============================================================================
void ArrangementPresenter::startSampleStretch (int trackIndex, int64_t contentId, double ratio, bool keepEnd)
{
    if (stretchJobs == nullptr)
        stretchJobs = std::make_unique<SampleStretchJobs> (*this);
    stretchJobs->start (trackIndex, contentId, ratio, keepEnd);
}

bool ArrangementPresenter::flushSampleStretches (int timeoutMs)
{
    return stretchJobs == nullptr || stretchJobs->flush (timeoutMs);
}

void ArrangementPresenter::drainFinishedStretches()
{
    if (stretchJobs != nullptr)
        stretchJobs->drainFinished();
}

int ArrangementPresenter::pendingStretchCount() const
{
    return stretchJobs != nullptr ? stretchJobs->pendingCount() : 0;
}
} // namespace Virodad
