#include "engine/HostAudioProcessor.h"
#include "shell/ops/LiveAudioTakePreview.h"
#include "store/StateStore.h"
#include "sync/StateStoreSync.h"

#include <benchmark/benchmark.h>

// One live update of a running take, as the clock makes it every 125 ms:
// a stereo take at 48 kHz already some 9.5 minutes long, 125 ms more
// captured since the last update. Target: well under 1 ms. Beside it, the
// whole-take copy an update would cost if it copied everything each time.
//
//     build/bench/bench_live_take_preview
namespace
{
constexpr double rate = 48000.0;
constexpr int step = 6000; // 125 ms
constexpr double prefillSeconds = 570.0;

struct TakeBench
{
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    VirodadStore::StateStoreSync sync{engine};
    juce::AudioBuffer<float> input{2, step};
    TrackContent* clip = nullptr;
    double nowMs = 0.0;
    std::unique_ptr<Virodad::LiveAudioTakePreview> preview;
    std::vector<Virodad::TakeRecorder::AudioRecordingTarget> targets;

    TakeBench()
    {
        auto state = VirodadStore::makeDefaultAppState (1);
        state.tracks[0].type = VirodadStore::TrackState::Type::Audio;
        store.replaceState (state, true);
        sync.syncToEngine (store.getState());
        engine.prepareToPlay (rate, 512);
        clip = engine.getTrack (0)->contents.add (new TrackContent());
        clip->type = TrackContent::sampleKind;
        CaptureLaneRequest request;
        request.stereo = true;
        engine.startAudioRecording ({request}, false, 600.0, false);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < step; ++i)
                input.setSample (ch, i, 0.25f * (float)std::sin (0.01 * i * (ch + 1)));
        for (int i = 0; i < (int)(prefillSeconds * rate / step); ++i)
            engine.feedCaptureLanes (input, true);
        targets.push_back ({0, clip->uniqueId, 0.0, 0, false});
        preview = std::make_unique<Virodad::LiveAudioTakePreview> (Virodad::LiveAudioTakePreview::Services{
            engine, [this] (juce::int64 id) { return id == clip->uniqueId ? clip : nullptr; }, [this] { return nowMs; },
            {}, {}});
        preview->update (targets); // the take so far, once
    }
    ~TakeBench() { engine.stopAudioRecording(); }
};

void BM_LiveTakeUpdate (benchmark::State& state)
{
    TakeBench bench;
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.engine.feedCaptureLanes (bench.input, true);
        bench.nowMs += 125.0;
        state.ResumeTiming();
        benchmark::DoNotOptimize (bench.preview->update (bench.targets));
    }
    state.counters["takeSeconds"] = bench.clip->sampleLengthSeconds;
    state.counters["reservedSeconds"] = (double)bench.preview->getReservedSamples (bench.clip->uniqueId) / rate;
}
BENCHMARK (BM_LiveTakeUpdate)->Iterations (200)->Unit (benchmark::kMicrosecond);

void BM_WholeTakeCopy (benchmark::State& state)
{
    TakeBench bench;
    for (auto _ : state)
        benchmark::DoNotOptimize (bench.engine.getCaptureLaneTake (0));
}
BENCHMARK (BM_WholeTakeCopy)->Iterations (5)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
