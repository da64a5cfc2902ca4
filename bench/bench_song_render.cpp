#include "app/headless/HeadlessProjectLoad.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "engine/export/SongExport.h"
#include "engine/support/EngineBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sys/resource.h>

// The many-track song rendered through the song export, built in memory: N
// audio tracks, each playing its own 4-bar stereo 44.1 kHz loop in clips end
// to end (64 bars at 120 BPM, 128 s), gain -12 dB, pans from -0.8 to +0.8, a
// "delay" (250 ms, 30 % feedback, 25 % wet) on every track and a "reverb2"
// (JPverb, 30 % mix) after it on every eighth track; a 16-bit WAV at 44.1 kHz
// without dither. range(0) tracks; range(1) 0 workers or 1 the headless
// render's offline setting (a worker for every other core it may use).
// VIRODAD_SONG_BARS shortens the song for quick comparisons; VIRODAD_SONG_KEEP
// names a file the render is copied to, for a null test between builds
// (VIRODAD_SONG_BITS=32 writes it in 32-bit float).
//
//     taskset -c 0-7 build/bench/bench_song_render --benchmark_filter=SongRender
namespace
{
constexpr double rate = 44100.0;
constexpr double bpm = 120.0;
constexpr int loopBars = 4;

int songBars()
{
    const int bars = std::atoi (juce::SystemStats::getEnvironmentVariable ("VIRODAD_SONG_BARS", "64").toRawUTF8());
    return std::max (loopBars, bars / loopBars * loopBars);
}

// A decaying tone on every beat with a little noise, seeded per track.
std::shared_ptr<const juce::AudioBuffer<float>> makeLoop (int seed)
{
    const int frames = (int)(rate * loopBars * 4 * 60.0 / bpm);
    auto loop = std::make_shared<juce::AudioBuffer<float>> (2, frames);
    juce::Random random (seed);
    const double base = 55.0 * (1 + seed % 12);
    for (int i = 0; i < frames; ++i)
    {
        const double beat = std::fmod (i * bpm / 60.0 / rate, 1.0);
        const double envelope = std::exp (-6.0 * beat);
        for (int ch = 0; ch < 2; ++ch)
            loop->setSample (ch, i,
                             (float)(0.4 * envelope
                                         * std::sin (2.0 * juce::MathConstants<double>::pi * base * (1 + 0.01 * ch) * i
                                                     / rate)
                                     + 0.05 * (random.nextDouble() - 0.5)));
    }
    return loop;
}

std::unique_ptr<InternalEffectProcessor> makeEffect (const char* typeId, const char* stateJson)
{
    const auto* entry = InternalEffectRegistry::instance().findByTypeId (typeId);
    if (entry == nullptr || !entry->processorFactory)
        return nullptr;
    auto processor = entry->processorFactory();
    processor->setState (juce::JSON::parse (stateJson));
    return processor;
}

bool buildSong (VirodadTest::EngineBuilder& build, int tracks, int bars)
{
    registerAllInternalEffects();
    const float gain = juce::Decibels::decibelsToGain (-12.0f);
    for (int t = 0; t < tracks; ++t)
    {
        const auto loop = makeLoop (t + 1);
        for (int c = 0; c < bars / loopBars; ++c)
            build.sampleClip (t, loop, rate, (double)(c * loopBars * 4), (double)(loopBars * 4));
        auto& track = *build.engine.getTrack (t);
        track.volume = gain;
        track.pan = (float)(-0.8 + 1.6 * t / std::max (1, tracks - 1));

        auto delay = makeEffect ("delay", R"({"time": 250.0, "timeR": 250.0, "sustain": 0.3, "echoVolume": 0.25,
                                              "dryWet": 0.25, "stateVersion": 1})");
        if (delay == nullptr)
            return false;
        // With the type id the program's loading gives a slot: the export's block choice reads it.
        build.effect (t, std::move (delay)).builtInTypeId = "delay";
        if (t % 8 == 7)
        {
            auto reverb = makeEffect ("reverb2", R"({"mode": 1, "mix": 0.3, "stateVersion": 1})");
            if (reverb == nullptr)
                return false;
            build.effect (t, std::move (reverb)).builtInTypeId = "reverb2";
        }
    }
    build.graph();
    return true;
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

    HostAudioProcessor engine;
    VirodadTest::EngineBuilder build (engine, rate, 512);
    engine.setRenderWorkerCount (workers);
    if (!buildSong (build, tracks, bars))
    {
        state.SkipWithError ("the delay or reverb2 effect is not registered");
        return;
    }

    juce::TemporaryFile file (".wav");
    Virodad::SongExportRequest request;
    request.file = file.getFile();
    request.bitDepth = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SONG_BITS", "16").getIntValue() == 32 ? 32 : 16;
    request.sampleRate = rate;
    request.dither = false;
    request.endSeconds = bars * 4 * 60.0 / bpm;

    double audioSeconds = 0.0, wallSeconds = 0.0, cpu = 0.0, kernel = 0.0;
    for (auto _ : state)
    {
        juce::String error;
        const auto cpuBefore = cpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        if (!Virodad::exportSong (engine, request, error))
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
