#include "app/headless/HeadlessProjectLoad.h"
#include "engine/export/SongExport.h"
#include "engine/support/RenderSpeedSong.h"
#include "support/SongExportArgs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sys/resource.h>

// The many-track song (VirodadTest::RenderSpeedSong, 64 bars at 120 BPM, 128 s)
// rendered through the song export to a 16-bit WAV at 44.1 kHz without dither.
// range(0) tracks; range(1) 0 workers or 1 the headless render's offline
// setting (a worker for every other core it may use, one on two cores).
// VIRODAD_SONG_BARS shortens the song for quick comparisons; VIRODAD_SONG_KEEP
// names a file the render is copied to, for a null test between builds
// (VIRODAD_SONG_BITS=32 writes it in 32-bit float).
//
//     taskset -c 0-7 build/bench/bench_song_render --benchmark_filter=SongRender
//
// --benchmark_repetitions=2 renders a size twice in one process, each with
// an engine of its own, as a window renders after loading another project.
namespace
{
namespace Song = VirodadTest::RenderSpeedSong;

int songBars()
{
    const int bars = std::atoi (juce::SystemStats::getEnvironmentVariable ("VIRODAD_SONG_BARS", "64").toRawUTF8());
    return std::max (Song::loopBars, bars / Song::loopBars * Song::loopBars);
}

struct CpuSeconds
{
    double user = 0.0, kernel = 0.0;
};

CpuSeconds cpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& v) { return (double)v.tv_sec + (double)v.tv_usec * 1.0e-6; };
    return {seconds (usage.ru_utime), seconds (usage.ru_stime)};
}

// The process's peak resident size so far: run one size per process to read it per size.
double peakResidentMB()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    return (double)usage.ru_maxrss / 1024.0;
}

void BM_SongRender (benchmark::State& state)
{
    const int tracks = (int)state.range (0);
    const int workers = state.range (1) != 0 ? Virodad::HeadlessRender::offlineRenderWorkerCount() : 0;
    const int bars = songBars();

    // As the headless render sets its engine up.
    HostAudioProcessor engine;
    engine.setRenderWorkerCount (0);
    engine.setOfflineRenderWorkerCount (workers);
    engine.meterBank.setUnseen (true);
    VirodadTest::EngineBuilder build (engine, Song::rate, 512);
    if (!Song::build (build, tracks, bars))
    {
        state.SkipWithError ("the delay or reverb2 effect is not registered");
        return;
    }

    juce::TemporaryFile file (".wav");
    VirodadTest::SongExportArgs request;
    request.file = file.getFile();
    request.bitDepth = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SONG_BITS", "16").getIntValue() == 32 ? 32 : 16;
    request.sampleRate = Song::rate;
    request.dither = false;
    request.endSeconds = Song::seconds (bars);

    double audioSeconds = 0.0, wallSeconds = 0.0, cpu = 0.0, kernel = 0.0;
    for (auto _ : state)
    {
        juce::String error;
        const auto cpuBefore = cpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        if (!VirodadTest::exportSongToWavFile (engine, request, error))
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        wallSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        if (const auto keep = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SONG_KEEP", {}); keep.isNotEmpty())
            file.getFile().copyFileTo (juce::File (keep));
        const auto cpuAfter = cpuSeconds();
        cpu += (cpuAfter.user - cpuBefore.user) + (cpuAfter.kernel - cpuBefore.kernel);
        kernel += cpuAfter.kernel - cpuBefore.kernel;
        audioSeconds += request.endSeconds + 2.0;
    }
    state.counters["workers"] = workers;
    state.counters["realtimeRatio"] = wallSeconds > 0.0 ? audioSeconds / wallSeconds : 0.0;
    state.counters["cpuPerAudioSecond"] = audioSeconds > 0.0 ? cpu / audioSeconds : 0.0;
    state.counters["kernelShare"] = cpu > 0.0 ? kernel / cpu : 0.0;
    state.counters["peakMB"] = peakResidentMB();
}
} // namespace

BENCHMARK (BM_SongRender)
    ->ArgsProduct ({{8, 32, 64, 128}, {0, 1}})
    ->ArgNames ({"tracks", "offline"})
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->UseRealTime();

BENCHMARK_MAIN();
