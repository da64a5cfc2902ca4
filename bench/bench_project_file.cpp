// Project file load (into a fresh engine) and save of a generated 128-track
// project with 20 note clips per track and two automation lanes per track,
// without plug-ins.
#include "BenchStoreProject.h"
#include "Common/JsonTextReader.h"
#include "store/json/ProjectJson.h"
#include "sync/ProjectDocumentRead.h"
#include "sync/StateStoreProjectPersistence.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

using namespace VirodadStore;
using Persistence = StateStoreProjectPersistence;

namespace
{
// Runs JUCE for the length of one benchmark. Each function declares it first, and since locals are
// destroyed in reverse order, the engine and the state go before JUCE shuts down.
struct JuceScope
{
    juce::ScopedJuceInitialiser_GUI juce;
};

juce::File projectFile()
{
    // The lambda runs on the first call only; later calls return the same path. So the file is
    // written once per process, outside the timed loops, and replaces one left by an earlier run.
    static const auto file = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_project_128.kelv");
        f.replaceWithText (juce::JSON::toString (appStateToVar (VirodadBench::makeStoreProject128 (true)), true, 15));
        return f;
    }();
    return file;
}

void BM_LoadIntoEngine (benchmark::State& st)
{
    JuceScope scope;
    const auto file = projectFile();
    juce::AudioPluginFormatManager formats;
    for (auto _ : st)
    {
        // A new engine and state per iteration keep a load from meeting what the last one left
        // behind. Making them is kept out of the time.
        st.PauseTiming();
        auto engine = std::make_unique<HostAudioProcessor>();
        engine->prepareToPlay (48000.0, 512);
        auto state = std::make_unique<AppState>();
        ProjectPersistence::LoadIssueList issues;
        st.ResumeTiming();

        const auto result = Persistence::loadProjectNow (file, *state, *engine, formats, issues);
        benchmark::DoNotOptimize (result.wasOk());

        // Freeing the loaded state and the engine is not part of the load.
        st.PauseTiming();
        state.reset();
        engine->releaseResources();
        engine.reset();
        st.ResumeTiming();
    }
    st.counters["bytes"] = (double)file.getSize();
}
// With a fixed count the library does not search for one. Paused time does not count towards its
// minimum run time, so a search could build many more engines than the figure suggests.
BENCHMARK (BM_LoadIntoEngine)->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_Save (benchmark::State& st)
{
    JuceScope scope;
    HostAudioProcessor engine;
    const auto state = VirodadBench::makeStoreProject128 (true);
    const auto target =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_project_128_saved.kelv");
    // Each pass saves to the same target, so from the second pass on an existing file is replaced.
    for (auto _ : st)
        benchmark::DoNotOptimize (Persistence::saveProject (target, state, engine, nullptr).wasOk());
    // Read before the delete below, as a missing file has size 0.
    st.counters["bytes"] = (double)target.getSize();
    target.deleteFile();
}
BENCHMARK (BM_Save)->Unit (benchmark::kMillisecond);

// The load's first parts: JUCE's parse of the text (the baseline), ours, and
// the whole read of the document into a state.
void BM_LoadParts (benchmark::State& st)
{
    JuceScope scope;
    const auto file = projectFile();
    // Read once before the loop, so fetching this text from disk is in none of the three figures.
    const auto text = file.loadFileAsString();
    for (auto _ : st)
    {
        if (st.range (0) == 0)
        {
            benchmark::DoNotOptimize (juce::JSON::parse (text));
        }
        else if (st.range (0) == 1)
        {
            juce::var root;
            benchmark::DoNotOptimize (Virodad::readJsonText (text, root).wasOk());
        }
        else
        {
            // Made anew in each pass, so the figure includes freeing the document as well as
            // filling it.
            ProjectDocument document;
            benchmark::DoNotOptimize (readProjectDocument (text, file, nullptr, true, document).wasOk());
        }
    }
}
BENCHMARK (BM_LoadParts)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// The save's parts: the document, the text.
void BM_SaveParts (benchmark::State& st)
{
    JuceScope scope;
    HostAudioProcessor engine;
    const auto state = VirodadBench::makeStoreProject128 (true);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.kelv");
    for (auto _ : st)
    {
        // Case 0 converts the state alone; cases 1 and 2 also take the engine and a path.
        if (st.range (0) == 0)
            benchmark::DoNotOptimize (appStateToVar (state));
        else if (st.range (0) == 1)
            benchmark::DoNotOptimize (Persistence::buildProjectJson (state, engine, file, nullptr));
        else
            benchmark::DoNotOptimize (Persistence::projectJsonText (state, engine, file, nullptr));
    }
}
BENCHMARK (BM_SaveParts)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
