#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

// A million-note file: range(0) notes over range(2) tracks, 64 bars at 120 BPM and
// 48 kHz, one note every so often on each track with 128 pitches in turn,
// each a sixteenth long, rendered in blocks of range(1) samples into a DC
// stand-in that reads every message. What it measures is the tracks' MIDI
// path: gathering the clip notes of a block and handing them on.
//
//     build/bench/bench_track_midi
namespace
{
constexpr double rate = 48000.0;
constexpr int bars = 64;

void BM_MillionNoteRender (benchmark::State& state)
{
    const int notes = (int)state.range (0);
    const int block = (int)state.range (1);
    const int tracks = (int)state.range (2);
    HostAudioProcessor engine;
    engine.setRenderWorkerCount (0);
    VirodadTest::EngineBuilder build (engine, rate, block);
    const int perTrack = notes / tracks;
    const double step = bars * 4.0 / perTrack;
    std::vector<VirodadTest::DcInstrument*> instruments;
    for (int t = 0; t < tracks; ++t)
    {
        auto dc = std::make_unique<VirodadTest::DcInstrument>();
        instruments.push_back (dc.get());
        build.instrument (t, std::move (dc));
        std::vector<VirodadTest::EngineBuilder::Note> list;
        list.reserve ((size_t)perTrack);
        for (int i = 0; i < perTrack; ++i)
            list.push_back ({i % 128, 1 + (i + t) % 127, i * step, 0.25});
        build.notes (t, list);
    }
    build.graph();

    const int blocks = (int)(bars * 2.0 * rate / block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    double seconds = 0.0;
    for (auto _ : state)
    {
        build.play();
        const auto started = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
            engine.processBlock (buffer, midi);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        build.stop();
        benchmark::DoNotOptimize (buffer.getSample (0, 0));
    }
    long played = 0;
    for (const auto* dc : instruments)
        played += dc->noteOns;
    state.counters["noteOnsHeard"] = (double)played;
    state.counters["renderSeconds"] = seconds;
}
} // namespace

BENCHMARK (BM_MillionNoteRender)
    ->Args ({1000000, 512, 8})
    ->Args ({1000000, 4096, 8})
    ->Args ({1000000, 512, 1})
    ->Args ({1000000, 4096, 1})
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->UseRealTime();

BENCHMARK_MAIN();
