#include "engine/EffectStandIns.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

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
constexpr double rate = 48000.0;
constexpr int block = 128;
constexpr int bars = 32;
constexpr int busCount = 8;

void driveGainWithLfo (HostAudioProcessor& engine, EffectSlot& slot, VirodadTest::GainEffect& gain)
{
    auto& bank = slot.modulators;
    bank.configs[0].type = ModulatorConfig::oscillatorType;
    bank.configs[0].rateHz = 2.0f;
    auto table = std::make_shared<ModulatorEngine::TargetTable>();
    table->setModulationRoute (0, 0, &gain.gain, 0.25f, 0.0f, 1.0f, nullptr, 0);
    bank.targets.publish (table, engine.blocksCompletedProvider);
}

void buildProject (VirodadTest::EngineBuilder& build, int tracks, bool idle)
{
    auto& engine = build.engine;
    const int busses = idle ? 0 : busCount;
    const int firstBus = HostAudioProcessor::maxTracks - busCount;
    tracks = std::min (tracks, idle ? HostAudioProcessor::maxTracks : firstBus);

    for (int b = 0; b < busses; ++b)
        engine.getTrack (firstBus + b)->kind = 3;

    for (int t = 0; t < tracks; ++t)
    {
        if (!idle)
        {
            if (t % 8 == 7)
            {
                juce::AudioBuffer<float> audio (2, (int)(44100.0 * bars * 2.0));
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < audio.getNumSamples(); ++i)
                        audio.setSample (ch, i, 0.1f * (float)std::sin (i * 0.01 * (ch + 1)));
                build.sampleClip (t, std::move (audio), 44100.0, 0.0, bars * 4.0);
            }
            else
            {
                build.instrument (t, std::make_unique<VirodadTest::SineInstrument>());
                std::vector<VirodadTest::EngineBuilder::Note> chords;
                for (int bar = 0; bar < bars; ++bar)
                    for (int k : {0, 4, 7, 11})
                        chords.push_back ({48 + (t % 12) + k, 90, bar * 4.0, 3.9});
                build.notes (t, chords);
            }

            auto gain = std::make_unique<VirodadTest::GainEffect> (0.8f);
            auto* raw = gain.get();
            auto& slot = build.effect (t, std::move (gain));
            driveGainWithLfo (engine, slot, *raw);
            build.effect (t, std::make_unique<VirodadTest::DelayEffect> (64)).builtInProcessor->reset();
        }

        if (busses > 0)
        {
            auto& track = *engine.getTrack (t);
            track.outputTargets = {(int64_t)engine.getTrack (firstBus + t % busses)->engineId};
            track.outputTargetLevels = {1.0f};
        }
    }
    build.graph();
}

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
