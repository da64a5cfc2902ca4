// The palette accessor and a frame-clock pass are on every repaint and every
// 16 ms: both must stay a few nanoseconds per read or entry.
#include "theme/PeakMeter.h"
#include "theme/ThemePalette.h"
#include "widgets/UiFrameClock.h"

#include <benchmark/benchmark.h>

static void BM_PaletteRead (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (ThemePalette::instance().accent.primary.getARGB());
}
BENCHMARK (BM_PaletteRead);

static void BM_ClockPassOfIdleEntries (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Virodad::UiFrameClock clock;
    std::vector<Virodad::UiFrameClock::EntryHandle> handles;
    for (int i = 0; i < state.range (0); ++i)
        handles.push_back (clock.addEntry (1000000, nullptr, false, [] {}));
    double now = 0.0;
    clock.tick (now);
    for (auto _ : state)
        clock.tick (now += 16.0);
    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (BM_ClockPassOfIdleEntries)->Arg (75)->Arg (300);

static void BM_MeterUpdate (benchmark::State& state)
{
    PeakMeterBallistics meter;
    double t = 0.0;
    float x = 0.5f;
    for (auto _ : state)
    {
        meter.update (x, t += 16.0);
        benchmark::DoNotOptimize (meter.decayedPeakDb (t));
        x = x > 0.9f ? 0.1f : x + 0.01f;
    }
}
BENCHMARK (BM_MeterUpdate);

BENCHMARK_MAIN();
