#include "BenchProject.h"
#include "engine/export/SongExport.h"
#include "support/SongExportArgs.h"

#include <benchmark/benchmark.h>

#include <chrono>

// Song export of the 64-track benchmark project (32 bars, 64 s and the 2 s
// tail) to a 24-bit WAV and to a 24-bit FLAC file, as fast as the machine
// renders; range(0) 0 WAV, 1 FLAC; range(1) the worker setting.
//
//     build/bench/bench_song_export --benchmark_filter=SongExport
namespace
{
void BM_SongExport (benchmark::State& state)
{
    const bool flac = state.range (0) != 0;
    HostAudioProcessor engine;
    engine.setRenderWorkerCount ((int)state.range (1));
    VirodadTest::EngineBuilder build (engine, VirodadBench::rate, 512);
    VirodadBench::buildProject (build, 64, false);

    juce::TemporaryFile file (flac ? ".flac" : ".wav");
    VirodadTest::SongExportArgs request;
    request.file = file.getFile();
    request.bitDepth = 24;
    request.flac = flac;
    request.endSeconds = VirodadBench::bars * 2.0;

    double audioSeconds = 0.0, wallSeconds = 0.0;
    for (auto _ : state)
    {
        juce::String error;
        const auto started = std::chrono::steady_clock::now();
        if (!VirodadTest::exportSongToWavFile (engine, request, error))
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        wallSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        audioSeconds += request.endSeconds + 2.0;
    }
    state.counters["realtimeRatio"] = wallSeconds > 0.0 ? audioSeconds / wallSeconds : 0.0;
    state.counters["fileMB"] = (double)file.getFile().getSize() / 1.0e6;
}
} // namespace

BENCHMARK (BM_SongExport)
    ->Args ({0, 0})
    ->Args ({0, 4})
    ->Args ({1, 0})
    ->Args ({1, 4})
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->UseRealTime();

BENCHMARK_MAIN();
