// One autosave of a 128-track project (20 note clips and two automation lanes
// per track, 16 hosted stand-in plug-ins with 16 KB states each): the share
// the message thread does (the state copy and the plug-in entries), and the
// job's share (the document, its text, the digest and the write).
#include "BenchStoreProject.h"
#include "engine/EffectStandIns.h"
#include "shell/ops/AutosaveBackups.h"
#include "sync/StateStoreProjectPersistence.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

using namespace VirodadStore;

namespace
{
// A hosted plug-in whose saved state is 16 KB of data.
struct StatefulPlugin : VirodadTest::FakePluginInstance
{
    void getStateInformation (juce::MemoryBlock& block) override
    {
        block.setSize (16384);
        for (size_t i = 0; i < block.getSize(); ++i)
            static_cast<char*> (block.getData())[i] = (char)(i * 31);
    }
};

struct Project
{
    juce::ScopedJuceInitialiser_GUI juce;
    HostAudioProcessor engine;
    AppState state = VirodadBench::makeStoreProject128 (true);

    Project()
    {
        state.isDirty = true;
        for (int t = 0; t < 16; ++t)
        {
            auto slot = std::make_unique<EffectSlot>();
            slot->isBuiltIn = false;
            slot->hostedPlugin = new StatefulPlugin();
            slot->name = "Stand-in";
            engine.getTrack (t * 8)->effectSlots.add (slot.release());
            EffectSlotState s;
            s.name = "Stand-in";
            s.pluginPath = "/plugins/standin.vst3";
            state.tracks[(size_t)(t * 8)].effects.push_back (s);
        }
    }
};

Project& project()
{
    static Project p;
    return p;
}

void BM_AutosaveMessageThreadShare (benchmark::State& st)
{
    auto& p = project();
    for (auto _ : st)
    {
        Virodad::AutosaveBackups::Snapshot snapshot;
        snapshot.state = p.state;
        snapshot.pluginEntries = StateStoreProjectPersistence::capturePluginEntries (p.state, p.engine);
        benchmark::DoNotOptimize (snapshot.pluginEntries.isObject());
    }
}
BENCHMARK (BM_AutosaveMessageThreadShare)->Unit (benchmark::kMillisecond);

// Its two parts on their own.
void BM_AutosaveStateCopy (benchmark::State& st)
{
    auto& p = project();
    for (auto _ : st)
    {
        AppState copy = p.state;
        benchmark::DoNotOptimize (copy.contents.size());
    }
}
BENCHMARK (BM_AutosaveStateCopy)->Unit (benchmark::kMillisecond);

void BM_AutosavePluginEntries (benchmark::State& st)
{
    auto& p = project();
    for (auto _ : st)
        benchmark::DoNotOptimize (StateStoreProjectPersistence::capturePluginEntries (p.state, p.engine).isObject());
}
BENCHMARK (BM_AutosavePluginEntries)->Unit (benchmark::kMillisecond);

void BM_AutosaveJobShare (benchmark::State& st)
{
    auto& p = project();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_autosave");
    folder.deleteRecursively();
    Virodad::AutosaveBackups::Snapshot snapshot;
    snapshot.state = p.state;
    snapshot.pluginEntries = StateStoreProjectPersistence::capturePluginEntries (p.state, p.engine);
    snapshot.folder = folder;
    int n = 0;
    for (auto _ : st)
    {
        snapshot.stamp = "2024-03-05_14-07-" + juce::String (n++ % 60).paddedLeft ('0', 2);
        Virodad::AutosaveBackups::LastBackup last; // never equal: every pass writes
        benchmark::DoNotOptimize (Virodad::AutosaveBackups::writeBackup (snapshot, last).kind);
    }
    folder.deleteRecursively();
}
BENCHMARK (BM_AutosaveJobShare)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
