// The palette accessor and a frame-clock pass are on every repaint and every
// 16 ms: both must stay a few nanoseconds per read or entry. The shell's own
// clock tick, all fifteen tasks due, for a 128-track project: under 1.5 ms
// while playing, under 0.3 ms idle (run under xvfb-run).
#include "shell/AppShell.h"
#include "app/StartupOptions.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "support/DesktopWindows.h"
#include "theme/PeakMeter.h"
#include "theme/ThemePalette.h"
#include "widgets/UiFrameClock.h"
#include "ml/singer/SoulXLocalRuntimeController.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <benchmark/benchmark.h>

// Four benchmarks run from a single colour read up to the whole shell's clock. The clock and meter
// ones feed in a made-up time in milliseconds that grows by a fixed step per iteration, so their
// results do not depend on a real frame rate. The shell benchmark fills its project through store
// actions, as the application would, and then ticks the shell's clock by hand. Set-up stays
// outside the timing loops.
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
    // A first tick at time 0 runs before the timing, so the cost of the very first pass is not
    // counted.
    clock.tick (now);
    for (auto _ : state)
        clock.tick (now += 16.0);
    // Counts entries, not ticks, so the runs with 75 and 300 entries can be compared per entry.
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
        // The level climbs by 0.01 to just above 0.9 and then drops to 0.1, so the meter sees both
        // slow rises and a sudden fall.
        x = x > 0.9f ? 0.1f : x + 0.01f;
    }
}
BENCHMARK (BM_MeterUpdate);

// Every task due on each tick: the clock advances a whole second between them.
static void BM_ShellClockTickWith128Tracks (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VirodadTest::prepareDesktopForWindows();
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 256);
    juce::AudioDeviceManager devices;
    auto shell = std::make_unique<AppShell> (engine, devices, juce::String(), juce::String(), juce::String(), false,
                                             juce::String(), true, false, 5555,
                                             Virodad::GpuStartupOverride::forcedOff, juce::String());
    auto& store = shell->getStore();
    // Tests the store's own count, so tracks the project already has count towards the 128.
    while (store.getState().tracks.size() < 128)
    {
        VirodadStore::AddTrackAction add;
        add.insertIndex = -1;
        add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
        store.dispatch (add);
    }
    if (state.range (0) != 0)
    {
        VirodadStore::PlayAction play;
        play.undo = VirodadStore::makeActionUndoInfo ("Play", false, false);
        store.dispatch (play);
        // Lets messages posted by the play action be handled before the timing starts.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    auto& clock = shell->getFrameClock();
    double now = juce::Time::getMillisecondCounterHiRes();
    clock.tick (now);
    for (auto _ : state)
        clock.tick (now += 1000.0);
    // Shows whether playback really started, so a playing run that stayed idle can be told apart.
    state.counters["playing"] = engine.playing.load() ? 1.0 : 0.0;
    // The shell goes while the engine and device manager it was given still exist; store and clock
    // must not be used after this.
    shell.reset();
}
BENCHMARK (BM_ShellClockTickWith128Tracks)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
