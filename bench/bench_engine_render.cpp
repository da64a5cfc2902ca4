#include "BenchProject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

// Offline render of a project of N tracks: a sine instrument holding
// four-note chords, a gain that an LFO drives and a 64-sample delay per
// track, every eighth track a 44.1 kHz sample clip played at 48 kHz, the
// tracks into 8 busses into the master. 48 kHz, 120 BPM, 32 bars, 128-sample
// blocks; range(0) tracks, range(1) the worker setting, range(2) 1 for idle
// tracks (no clips, no instrument). The busses take the last 8 of the 128
// slots, so a 128-track project has 120 tracks and 8 busses.
//
//     build/bench/bench_engine_render --benchmark_filter=Render
namespace
{
using VirodadBench::bars;
using VirodadBench::buildProject;
using VirodadBench::rate;
constexpr int block = 128;

double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto index = (size_t)std::clamp (p * (double)(values.size() - 1), 0.0, (double)(values.size() - 1));
    return values[index];
}

void BM_Render (benchmark::State& state)
{
    const int tracks = (int)state.range (0);
    const int workers = (int)state.range (1);
    const bool idle = state.range (2) != 0;

    HostAudioProcessor engine;
    engine.setRenderWorkerCount (workers);
    VirodadTest::EngineBuilder build (engine, rate, block);
    buildProject (build, tracks, idle);

    const int blocks = (int)(bars * 2.0 * rate / block); // 32 bars of 2 s at 120 BPM
    const double period = block / rate;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<double> times;
    times.reserve ((size_t)blocks);

    double audioSeconds = 0.0, wallSeconds = 0.0;
    for (auto _ : state)
    {
        build.play();
        times.clear();
        const auto started = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            const auto t0 = std::chrono::steady_clock::now();
            engine.processBlock (buffer, midi);
            times.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count());
        }
        wallSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        audioSeconds += blocks * period;
        build.stop();
        benchmark::DoNotOptimize (buffer.getSample (0, 0));
    }

    state.counters["realtimeRatio"] = wallSeconds > 0.0 ? audioSeconds / wallSeconds : 0.0;
    state.counters["p50BlockShare"] = percentile (times, 0.5) / period;
    state.counters["p99BlockShare"] = percentile (times, 0.99) / period;
    state.counters["usPerBlock"] = percentile (times, 0.5) * 1.0e6;
    state.counters["lateStages"] = (double)engine.getLateStages();
    state.counters["stallRounds"] = (double)engine.getStallRounds();
}

void renderArguments (benchmark::internal::Benchmark* b)
{
    for (int tracks : {1, 8, 32, 64, 128})
        for (int workers : {0, 4, 8})
            b->Args ({tracks, workers, 0});
    for (int workers : {0, 4, 8})
        b->Args ({128, workers, 1});
}
} // namespace

BENCHMARK (BM_Render)->Apply (renderArguments)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

BENCHMARK_MAIN();
