#include "engine/recording/TakeDiskStream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// The take writer under 32 tracks recording stereo 32-bit takes at 48 kHz,
// fed in 512-sample blocks at range(0) times real time for 60 s of audio.
// It keeps up when no stream was abandoned (its queue never overflowed) and
// every finished file holds every frame.
//
//     build/bench/bench_take_writer --benchmark_filter=TakeWriter
//     VIRODAD_BENCH_FOLDER=/dev/shm build/bench/bench_take_writer   (the writer without the disk)
namespace
{
constexpr double rate = 48000.0;
constexpr int tracks = 32;
constexpr int block = 512;
constexpr double audioSeconds = 60.0;

void BM_TakeWriter (benchmark::State& state)
{
    const double speed = (double)state.range (0);
    // VIRODAD_BENCH_FOLDER picks the disk to write to (default: the temporary folder).
    const auto base = juce::SystemStats::getEnvironmentVariable ("VIRODAD_BENCH_FOLDER", {});
    juce::TemporaryFile folderName (
        base.isNotEmpty() ? juce::File (base).getChildFile ("takes")
                          : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("takes"));
    const auto folder = folderName.getFile();
    folder.createDirectory();

    juce::AudioBuffer<float> audio (2, block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            audio.setSample (ch, i, 0.1f * (float)std::sin (i * 0.05 * (ch + 1)));

    int abandoned = 0;
    int64_t lost = 0;
    double wallSeconds = 0.0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<TakeDiskStream>> streams;
        for (int t = 0; t < tracks; ++t)
        {
            streams.push_back (std::make_unique<TakeDiskStream>());
            streams.back()->open (folder.getChildFile ("take" + juce::String (t) + ".wav"), rate, 2, 32);
        }

        const auto blocks = (int64_t)(audioSeconds * rate / block);
        const auto period = std::chrono::duration<double> (block / rate / speed);
        const auto started = std::chrono::steady_clock::now();
        for (int64_t b = 0; b < blocks; ++b)
        {
            for (auto& s : streams)
                s->write (audio.getArrayOfReadPointers(), block);
            std::this_thread::sleep_until (started + period * (double)(b + 1));
        }
        for (auto& s : streams)
        {
            abandoned += s->isAbandoned() ? 1 : 0;
            lost += s->close();
        }
        wallSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    }
    folder.deleteRecursively();

    state.counters["achievedRatio"] = wallSeconds > 0.0 ? audioSeconds * (double)state.iterations() / wallSeconds : 0.0;
    state.counters["abandonedStreams"] = abandoned;
    state.counters["lostFrames"] = (double)lost;
    state.counters["MBperSecond"] =
        wallSeconds > 0.0 ? tracks * 2 * 4 * rate * audioSeconds * (double)state.iterations() / wallSeconds / 1.0e6
                          : 0.0;
}
} // namespace

BENCHMARK (BM_TakeWriter)
    ->Arg (10)
    ->Arg (20)
    ->Arg (50)
    ->Arg (100)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->UseRealTime();

BENCHMARK_MAIN();
