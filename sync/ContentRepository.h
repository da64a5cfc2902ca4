#pragma once

#include "engine/pitch/PitchRenderScheduler.h"
#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace VirodadStore
{
// Fills a fresh grid from a beats clip's three grid texts and its step count.
void beatsGridFromContentState (const ContentState& content, TrackContent::BeatsStepData& grid);

// Keeps the engine's clips in line with the store's clip table: removes,
// moves, creates and updates them, doing the expensive work (sample reload,
// reprocessing, note parsing, playback-note rebuilds) only when its inputs
// changed. Pitch edits of sample clips render on the scheduler's worker and
// are adopted back on the message thread.
//
// Threads: everything here runs on the message thread. The audio thread sees
// clips only through each track's published clip snapshot: the clip list and
// the clip buffers change inside a Track::ContentsLockedModifier, scalar
// fields inside a Track::ContentsModifyGuard, and both republish the snapshot
// when they end. File loads and reprocessing run outside every lock; only the
// install of their result takes the contents lock. The scheduler's worker
// never touches this object: its results are posted to the message thread
// and reach the repository through the shared pitch state, whose mutex also
// orders them against destruction (a late result finds no repository and is
// dropped).
class ContentRepository
{
public:
    using ContentIdHook = std::function<void (juce::int64)>;
    using ContentRemovedHook = std::function<void (TrackContent*)>;
    using IndexEntry = std::pair<int, TrackContent*>;

    struct DecodedSample
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 44100.0;
    };

    explicit ContentRepository (HostAudioProcessor& engine, Virodad::PitchRenderScheduler::Renderer renderer = {});
    ~ContentRepository();

    ContentRepository (const ContentRepository&) = delete;
    ContentRepository& operator= (const ContentRepository&) = delete;

    void setProjectLoadingQuery (std::function<bool()> query) { projectLoading = std::move (query); }
    void setPitchRenderAppliedCallback (ContentIdHook hook) { pitchRenderApplied = std::move (hook); }
    void setPitchReloadCallback (ContentIdHook hook) { pitchReloaded = std::move (hook); }
    void setAudioReloadCallback (ContentIdHook hook) { audioReloaded = std::move (hook); }
    void setContentRemovedCallback (ContentRemovedHook hook) { contentRemoved = std::move (hook); }

    void syncContents (const AppState& state);

    // A project load rebuilds every track's notes once at its end (the engine
    // plays silence until then), so its sync leaves them: set, syncContents
    // rebuilds no notes.
    void leaveNoteRebuildsToCaller (bool leave) { noteRebuildsLeftToCaller = leave; }

    // The new clip on the track the content names, or null for a track index
    // outside 0..127 or an empty slot.
    TrackContent* createEngineContent (const ContentState& content);
    // Full write without change detection; a null clip is ignored.
    void applyContentToEngine (const ContentState& content, TrackContent* clip);

    std::unordered_map<juce::int64, IndexEntry> contentIndex() const;
    TrackContent* findEngineContent (juce::int64 contentId) const;
    IndexEntry findEngineContentWithTrack (juce::int64 contentId) const;

    void notifyContentRemoved (TrackContent* clip);

    // Audio the shell decoded already, used by the next reload of that path.
    // An empty path, buffer or rate keeps nothing: the reload reads the file.
    void stashDecodedSample (const juce::String& path, const juce::AudioBuffer<float>& audio, double sampleRate);
    void clearDecodedSamples();

    // Adopts the pitch renders that finished already (their posted calls then
    // find nothing); the number taken. Message thread.
    int applyFinishedPitchRenders();

    // Renders every still pending pitch render now, on this thread; the number rendered.
    int settlePendingPitchRenders();

    // The same in three steps, for a caller that renders on a thread of its
    // own: the requests of the pending clips (each takes a new change count,
    // so a result already on its way is refused), the renderer (a copy, valid
    // after this repository is gone), and the adoption of the results on the
    // message thread. Requests left unrendered go back to the worker with
    // requeuePendingPitchRenders.
    std::vector<Virodad::PitchRenderJob> takePendingPitchRequests();
    Virodad::PitchRenderScheduler::Renderer pitchRenderer() const { return scheduler->getRenderer(); }
    void adoptSettledPitchRenders (const std::vector<Virodad::PitchRenderResult>& results);
    void requeuePendingPitchRenders();

    // Requests waiting on or running in the worker, for tests.
    int pitchRendersInFlight() const { return scheduler->pendingCount(); }

private:
    // Hand-off from the scheduler's worker: it appends results to `finished`
    // under `mutex`; the message thread takes them all at once. A result that
    // arrives after the destructor cleared `owner` is dropped.
    struct AsyncPitchState
    {
        std::mutex mutex;
        ContentRepository* owner = nullptr; // cleared under mutex by the destructor
        std::vector<Virodad::PitchRenderResult> finished;
    };

    void syncContentsDeferringRebuilds (const AppState& state);
    bool clipsUnchangedSinceLastPass (const AppState& state) const;
    void rememberPass (const AppState& state);
    static bool reloadDue (const TrackContent& clip, const ContentState& content, bool pathChanged);
    void updateEngineContent (Track& track, TrackContent& clip, const ContentState& content);
    bool buildPitchRequest (TrackContent& clip, Virodad::PitchRenderJob& request);
    void requestPitchRender (Track& track, TrackContent& clip);
    void applyPitchRenderResult (const Virodad::PitchRenderResult& result);
    bool adoptPitchResult (Track& track, TrackContent& clip, const Virodad::PitchRenderResult& result);
    void rebuildNotes (Track& track);

    static std::pair<std::shared_ptr<const juce::AudioBuffer<float>>, double>
    loadRenderedAudio (const juce::String& path);

    std::function<bool()> projectLoading;
    ContentIdHook pitchRenderApplied;
    ContentIdHook pitchReloaded;
    ContentIdHook audioReloaded;
    HostAudioProcessor& engine;
    ContentRemovedHook contentRemoved;
    std::shared_ptr<AsyncPitchState> pitchState;
    std::unique_ptr<Virodad::PitchRenderScheduler> scheduler;
    std::map<juce::String, DecodedSample> stashedSamples;
    // Set only during syncContents: tracks whose notes it rebuilds at its end.
    std::set<Track*>* deferredRebuilds = nullptr;
    bool noteRebuildsLeftToCaller = false;

    // What the last full pass saw: the clip table it synced (held, so it
    // stays unchanged and its address unique) and each track's clip snapshot
    // after it. While both still match, a sync has nothing to do for clips;
    // a track volume change must not walk thousands of them. A pass that
    // left a clip recording or a sample to load again keeps nothing, so the
    // next sync retries as before.
    std::shared_ptr<const void> syncedTable;
    std::array<std::shared_ptr<const ClipSnapshot>, HostAudioProcessor::maxTracks> syncedSnapshots;
    bool passLeftWork = false; // set during a pass: a clip records, or a sample load is due again
};
} // namespace VirodadStore
