// Time per sync of a 128-track project: a single-field edit, a one-slot
// insertion and a full apply into a fresh engine.
#include "sync/StateStoreSync.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

using namespace VirodadStore;

namespace
{
struct JuceScope
{
    juce::ScopedJuceInitialiser_GUI juce;
};

AppState project128()
{
    auto state = makeDefaultAppState (128);
    for (auto& t : state.tracks)
    {
        EffectSlotState slot;
        slot.uid = juce::Uuid().toString();
        slot.isInternal = true;
        slot.internalPluginId = "limiter";
        t.effects.push_back (slot);
    }
    return state;
}

// The audio thread's side, so the ring never fills between iterations.
void drain (HostAudioProcessor& engine)
{
    engine.trackCommands.drain ([&] (const Virodad::TrackCommand& c) { engine.applyTrackCommand (c); });
}

void BM_SingleFieldEdit (benchmark::State& st)
{
    JuceScope scope;
    HostAudioProcessor engine;
    StateStoreSync sync (engine);
    auto state = project128();
    sync.syncToEngine (state);
    int n = 0;
    for (auto _ : st)
    {
        state.tracks[64].volume = (float)(n++ % 100) / 100.0f;
        sync.syncToEngine (state);
        st.PauseTiming();
        drain (engine);
        st.ResumeTiming();
    }
}
BENCHMARK (BM_SingleFieldEdit)->Unit (benchmark::kMicrosecond);

void BM_OneSlotInsertion (benchmark::State& st)
{
    JuceScope scope;
    HostAudioProcessor engine;
    StateStoreSync sync (engine);
    auto state = project128();
    sync.syncToEngine (state);
    for (auto _ : st)
    {
        auto& effects = state.tracks[10].effects;
        EffectSlotState slot;
        slot.uid = juce::Uuid().toString();
        slot.isInternal = true;
        slot.internalPluginId = st.range (0) == 0 ? "limiter" : st.range (0) == 1 ? "delay" : "no-such-effect";
        if (effects.size() > 4)
            effects.resize (1);
        effects.push_back (slot);
        sync.syncToEngine (state);
        st.PauseTiming();
        drain (engine);
        st.ResumeTiming();
    }
}
// Argument 0 inserts a limiter, 1 a delay (whose preparation maps seconds of
// delay line), 2 a type without a processor: the sync's own share.
BENCHMARK (BM_OneSlotInsertion)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

void BM_FullApply (benchmark::State& st)
{
    JuceScope scope;
    const auto state = project128();
    for (auto _ : st)
    {
        st.PauseTiming();
        auto engine = std::make_unique<HostAudioProcessor>();
        auto sync = std::make_unique<StateStoreSync> (*engine);
        st.ResumeTiming();
        sync->syncToEngine (state);
        st.PauseTiming();
        sync.reset();
        engine.reset();
        st.ResumeTiming();
    }
}
BENCHMARK (BM_FullApply)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
