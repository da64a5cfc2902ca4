// Control commands on a 128-track project of 20 clips per track: the host
// snapshot and the mixer document that feed 20 Hz topics, and a fader command from the executor
// call to its reply with the store's dispatch and the engine sync included.
#include "remote/ControlCommandExecutor.h"
#include "remote/ControlTargets.h"
#include "remote/commands/DocumentCommands.h"
#include "store/StateStore.h"
#include "sync/StateStoreSync.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

using namespace VirodadStore;

namespace
{
// Times single commands by calling the executor directly, with no server or thread hop in between.
// Each benchmark starts JUCE, then builds a BenchHost, which fills the store with the 128-track
// project and brings the engine level with it. From then on a command changes the store, and the
// store's subscriber passes the new state to the engine. The three query benchmarks reuse one
// unchanged project, while the fader benchmark changes it on every pass.
struct JuceScope
{
    juce::ScopedJuceInitialiser_GUI juce;
};

// Clip ids run from 1000 to 3559 and track ids from 5000 to 5381 in steps of 3, so ids and indices
// differ. Each clip is entered twice, in contents and in its track's contentIds, and the two must
// agree.
AppState project128x20()
{
    auto state = makeDefaultAppState (128);
    juce::int64 nextId = 1000;
    for (size_t t = 0; t < state.tracks.size(); ++t)
    {
        auto& track = state.tracks[t];
        track.trackId = 5000 + static_cast<juce::int64> (t) * 3;
        track.contentIds.clear();
        for (int c = 0; c < 20; ++c)
        {
            ContentState clip;
            clip.id = nextId++;
            clip.trackIndex = static_cast<int> (t);
            clip.startBeat = c * 8.0;
            clip.lengthBeats = 6.0;
            clip.name = "Clip " + juce::String (clip.id);
            state.contents[clip.id] = clip;
            track.contentIds.push_back (clip.id);
        }
    }
    state.nextContentId = nextId;
    state.nextTrackId = 5000 + 128 * 3;
    return state;
}

// The program's path: each state change goes to the engine through the sync.
class BenchHost final : public Virodad::ControlCommandHost
{
public:
    // The first sync is called directly because the subscription does not exist yet. Without
    // withSync the engine still gets the starting project, but no later change.
    explicit BenchHost (bool withSync = true) : sync (engine)
    {
        store.replaceState (project128x20(), true);
        sync.syncToEngine (store.getState());
        if (withSync)
            token = store.subscribe ([this] (const AppState& state) { sync.syncToEngine (state); });
        Virodad::addDocumentCommands (executor);
    }
    ~BenchHost() override
    {
        // The subscriber captures this, so it must be gone before the members it uses are
        // destroyed. A token of 0 means none was made.
        if (token != 0)
            store.unsubscribe (token);
        revokeControlCommandReferences();
    }

    StateStore& getControlStore() override { return store; }
    int getSelectedTrackIndex() override { return Virodad::getSelectedTrackIndex (store.getState(), false, -1); }
    bool isAudioExportRunning() override { return false; }
    bool isShuttingDown() const override { return false; }
    juce::var executeControlCommand (const juce::String& method, const juce::var& params) override
    {
        return executor.execute (method, params);
    }

    // The audio thread's side, so the command ring never fills.
    void drain()
    {
        engine.trackCommands.drain ([&] (const Virodad::TrackCommand& c) { engine.applyTrackCommand (c); });
    }

    // The order matters: sync takes a reference to engine in the constructor, so engine must be
    // built before it and destroyed after it.
    HostAudioProcessor engine;
    StateStoreSync sync;
    StateStore store;
    Virodad::ControlCommandExecutor executor {*this};
    int token = 0;
};

void BM_HostSnapshot (benchmark::State& st)
{
    JuceScope scope;
    BenchHost host;
    for (auto _ : st)
        benchmark::DoNotOptimize (host.executor.execute ("host.getSnapshot", {}));
}
BENCHMARK (BM_HostSnapshot)->Unit (benchmark::kMicrosecond);

// The mixer topic's document.
void BM_MixerState (benchmark::State& st)
{
    JuceScope scope;
    BenchHost host;
    for (auto _ : st)
        benchmark::DoNotOptimize (host.executor.execute ("mixer.getState", {}));
}
BENCHMARK (BM_MixerState)->Unit (benchmark::kMicrosecond);

void BM_TrackSetVolume (benchmark::State& st)
{
    JuceScope scope;
    BenchHost host (st.range (0) != 0);
    auto* params = new juce::DynamicObject();
    params->setProperty ("trackIndex", 64);
    // The var shares ownership of the object, so params stays valid as long as call lives, and a
    // value set through params is seen by the next command.
    const juce::var call (params);
    int n = 0;
    for (auto _ : st)
    {
        // Steps from 0.00 to 0.99 and wraps, so no two commands in a row carry the same value.
        params->setProperty ("value", static_cast<double> (n++ % 100) / 100.0);
        benchmark::DoNotOptimize (host.executor.execute ("track.setVolume", call));
        st.PauseTiming();
        host.drain();
        st.ResumeTiming();
    }
}
// Argument 1: with the engine sync; 0: the store alone.
BENCHMARK (BM_TrackSetVolume)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);

void BM_TrackSummaryQuery (benchmark::State& st)
{
    JuceScope scope;
    BenchHost host;
    auto* params = new juce::DynamicObject();
    // Gives 5300, the id that project128x20 gives the track at index 100.
    params->setProperty ("trackId", 5000 + 100 * 3);
    const juce::var call (params);
    for (auto _ : st)
        benchmark::DoNotOptimize (host.executor.execute ("track.getInfoById", call));
}
BENCHMARK (BM_TrackSummaryQuery)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
