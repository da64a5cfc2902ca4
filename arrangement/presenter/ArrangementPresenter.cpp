/*
 * Receives intents from an arrangement panel, lets a visitor turn each into store actions or hook
 * calls, and sends the store's state back to the panel as a timeline and a view model. The lookups
 * in between translate ids to indices and find engine tracks, clips and automation points. Tracks
 * due for a crossfade gather in a pending list while a batch is open. The alive flag and the
 * completion gate tell late callbacks that the presenter is gone, so the destructor clears both
 * before it stops the worker.
 */
#include "arrangement/presenter/ArrangementPresenter.h"

#include "arrangement/presenter/ArrangementFlags.h"
#include "arrangement/presenter/ArrangementIntentHandlers.h"
#include "arrangement/presenter/StretchWorker.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"

#include <algorithm>

namespace Virodad
{
ArrangementPresenter::ArrangementPresenter (Dependencies d)
    : deps (std::move (d)), aliveFlag (std::make_shared<bool> (true))
{
    automationClipboard.enabled = true;
}

ArrangementPresenter::~ArrangementPresenter()
{
    *aliveFlag = false;
    // The gate first, so a render that ends meanwhile reaches nobody; then the
    // worker drops its queue and joins.
    if (completionGate != nullptr)
        completionGate->presenter = nullptr;
    if (stretchWorker != nullptr)
        stretchWorker->stop();
    stretchWorker.reset();
}

void ArrangementPresenter::attach (Arrangement::ArrangementPanelPort& panel)
{
    // The panel's callback holds a plain this, so the presenter must outlive the last intent the
    // panel sends.
    panel.onIntent = [this] (const Arrangement::ArrangementIntent& intent) { handleIntent (intent); };
}

void ArrangementPresenter::handleIntent (const Arrangement::ArrangementIntent& intent)
{
    // A point drag lasts only through an unbroken run of move and finish intents. Any other intent
    // resets it before being handled, so stale drag data cannot reach a later move.
    if (! std::holds_alternative<Arrangement::MoveClipAutomationPointIntent> (intent)
        && ! std::holds_alternative<Arrangement::ClipAutomationPointDragFinishedIntent> (intent))
        clipPointDrag = {};
    std::visit (ArrangementIntentVisitor{*this}, intent);
}

void ArrangementPresenter::refresh (Arrangement::ArrangementPanelPort& panel)
{
    const auto& state = deps.store.getState();
    Arrangement::TimelineInfo timeline;
    timeline.beatsPerBar = state.project.beatsPerBar;
    timeline.beatUnit = state.project.beatUnit;
    timeline.bpm = state.project.bpm;
    timeline.meterPoints = state.project.meterPoints;
    timeline.tempoPoints = state.project.tempoPoints;
    timeline.gridSnap = state.editorView.gridSnapBeats;
    timeline.markers = state.project.markers;
    timeline.songStartBeat = state.project.songStartBeat;
    timeline.songEndBeat = state.project.songEndBeat;
    timeline.harmonyScales = state.project.harmonyScaleEvents;
    timeline.harmonyChords = state.project.harmonyChordEvents;
    // Sent before the suspension check, so tempo, markers and song bounds stay current even while
    // the view model is held back.
    panel.setTimeline (timeline);

    if (panel.isRefreshSuspended())
        return;

    const auto model = buildViewModel (state, panel.getTrackSlotCount());
    panel.setViewModel (model);
    if (model.automationChanged && deps.repaintAutomationEditor)
        deps.repaintAutomationEditor();
}

// An id of 0 means none was given. An id the store no longer knows also yields the fallback, so
// the result is not proof that the track exists.
int ArrangementPresenter::trackIndexForId (int64_t trackId, int fallbackIndex) const
{
    if (trackId == 0)
        return fallbackIndex;
    const int found = deps.store.getState().findTrackIndex (trackId);
    return found >= 0 ? found : fallbackIndex;
}

std::vector<int> ArrangementPresenter::tracksOfSelectedClips() const
{
    const auto& state = deps.store.getState();
    std::vector<int> result;
    for (auto id : state.editorView.selectedContentIds)
    {
        const auto* content = state.findContent (id);
        if (content == nullptr || content->trackIndex < 0)
            continue;
        // Each track is listed once, in order of first appearance: clips on tracks 2, 0 and 2 give
        // {2, 0}.
        if (std::find (result.begin(), result.end(), content->trackIndex) == result.end())
            result.push_back (content->trackIndex);
    }
    return result;
}

void ArrangementPresenter::queueAutoCrossfade (const std::vector<int>& trackIndices)
{
    if (! clipAutoCrossfadeEnabled.load())
        return;
    for (int t : trackIndices)
        if (t >= 0 && std::find (pendingCrossfadeTracks.begin(), pendingCrossfadeTracks.end(), t) == pendingCrossfadeTracks.end())
            pendingCrossfadeTracks.push_back (t);
    // Outside a batch the crossfades are applied at once. Inside one they wait for the
    // EndBatchIntent that brings the depth back to 0.
    if (transactionDepth == 0)
        applyAutoCrossfades();
}

Track* ArrangementPresenter::engineTrack (int index) const
{
    return deps.engine.getTrack (index);
}

TrackContent* ArrangementPresenter::engineClip (int trackIndex, int64_t contentId) const
{
    // An id of 0 is treated as no clip and never compared with the engine's clips.
    if (contentId == 0)
        return nullptr;
    auto* track = engineTrack (trackIndex);
    if (track == nullptr)
        return nullptr;
    for (auto* clip : track->contents)
        if (clip != nullptr && clip->uniqueId == contentId)
            return clip;
    return nullptr;
}

void ArrangementPresenter::dispatch (const VirodadStore::Action& action)
{
    deps.store.dispatch (action);
}

std::optional<float> ArrangementPresenter::findAutomationPointValue (int trackIndex, const juce::String& parameterId,
                                                                    double beat) const
{
    // Only the first lane with the id counts.
    const auto pointNear = [beat] (const AutomationLane* lane) -> std::optional<float>
    {
        if (lane != nullptr)
            for (const auto& point : lane->points)
                if (std::abs (point.beatPosition - beat) <= 0.001)
                    return point.value;
        return std::nullopt;
    };

    if (trackIndex == -1)
        return pointNear (deps.engine.findMasterAutomationLane (parameterId));
    auto* track = (trackIndex >= 0 && trackIndex < 128) ? engineTrack (trackIndex) : nullptr;
    if (track == nullptr)
        return std::nullopt;
    // Held while the lane is found and searched. The value is copied into the result before the
    // lock is released. A point counts as a match within 0.001 beat, so 4.0005 answers for beat 4
    // and 4.002 does not.
    const juce::SpinLock::ScopedLockType lock (track->lanesLock);
    return pointNear (track->findAutomationLane (parameterId));
}
} // namespace Virodad
