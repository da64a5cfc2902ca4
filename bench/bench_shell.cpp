// The main window's cost: construction to a shown window, the idle window's
// CPU, and the GUI load while the demo project plays on the test audio device
// (its drum loop open in the Content tab).
// VIRODAD_BENCH_IDLE_SECONDS and VIRODAD_BENCH_PLAY_SECONDS shorten the runs;
// VIRODAD_DEMO_PROJECT names the project (default build/demo/demo.kelv).
#include "app/audio/AudioDeviceStartup.h"
#include "app/audio/TestAudioDevice.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/ShellTabStrip.h"
#include "app/StartupOptions.h"
#include "store/StateStore.h"
#include "shell/ProjectLifecycleController.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "support/DesktopWindows.h"
#include "widgets/GuiLoadMonitor.h"
#include "ml/singer/SoulXLocalRuntimeController.h"
#include "editors/sample/SampleEditorContainer.h"

#include <benchmark/benchmark.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <sys/resource.h>
#include <time.h>

namespace
{
// User plus system time of all threads in the process, the audio thread included, so a percentage
// made from it can exceed 100 on several cores.
double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    return (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1.0e-6 + (double)usage.ru_stime.tv_sec
           + usage.ru_stime.tv_usec * 1.0e-6;
}

// The calling (message) thread alone: the window's own work, without the
// test audio device's render thread.
double threadCpuSeconds()
{
    // This clock belongs to the calling thread, so both readings of a difference have to be taken
    // on the same thread.
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec * 1.0e-9;
}

int envSeconds (const char* name, int fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    // An unset or empty variable gives the fallback. Text that is not a number reads as 0 and is
    // raised to 1, as is a negative value, so the percentages never divide by zero: "abc" gives 1,
    // "12" gives 12.
    return text.isNotEmpty() ? juce::jmax (1, text.getIntValue()) : fallback;
}

// Waits while still delivering messages, so timers and repaints go on as in the running program; a
// plain sleep would stall them. The end is checked between slices of 5 ms, so the wait can run
// over by a slice or by one long message.
void pumpFor (double ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

// The main window as the program makes it, on the test audio device.
struct Program
{
    explicit Program (const juce::String& project = {})
    {
        // Has to come before the device is started, so that the start already finds the fake audio
        // switched on.
        Virodad::TestHostIo::setFakeAudioEnabled (true);
        auto audio = Virodad::startAudioDevice (true, player);
        devices = std::move (audio.deviceManager);
        player.setProcessor (&engine);
        window = std::make_unique<juce::DocumentWindow> ("Virodad", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (0);
        // The shell receives the engine and the device manager by reference, so both must outlive
        // it. It is created with a plain new, and setContentOwned() below makes the window its
        // owner.
        shell = new AppShell (engine, *devices, {}, {}, {}, false, {}, true, false, 5555,
                              Virodad::GpuStartupOverride::forcedOff, project);
        window->setContentOwned (shell, false);
        // The size is set here because the false passed to setContentOwned() keeps the window from
        // fitting itself to the shell.
        window->setBounds (0, 0, 1400, 1200);
        window->setVisible (true);
    }
    // The order matters. The callback goes first, so the device no longer calls the player; then
    // the player lets go of the engine. The window takes the shell with it while the devices still
    // exist, and the engine, declared first, is destroyed last.
    ~Program()
    {
        if (devices != nullptr)
            devices->removeAudioCallback (&player);
        player.setProcessor (nullptr);
        window.reset();
        devices.reset();
    }

    HostAudioProcessor engine;
    juce::AudioProcessorPlayer player;
    std::unique_ptr<juce::AudioDeviceManager> devices;
    std::unique_ptr<juce::DocumentWindow> window;
    // Not owned here: the window deletes it, so the pointer is dead once window has been reset.
    AppShell* shell = nullptr;
};

juce::String demoProject()
{
    const auto named = juce::SystemStats::getEnvironmentVariable ("VIRODAD_DEMO_PROJECT", {});
    if (named.isNotEmpty())
        return named;
    // Goes from the program's folder to its sibling: build/bench/bench_shell leads to
    // build/demo/demo.kelv.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getSiblingFile ("demo")
        .getChildFile ("demo.kelv")
        .getFullPathName();
}
} // namespace

static void BM_ConstructionToShownWindow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto program = std::make_unique<Program>();
        const auto ms = juce::Time::getMillisecondCounterHiRes() - start; // shown once setVisible returns
        // Manual time is given in seconds, so 850 ms is passed on as 0.85.
        state.SetIterationTime (ms / 1000.0);
        benchmark::DoNotOptimize (program->window->isShowing());
        program.reset(); // manual time: the tear-down is not counted
    }
}
BENCHMARK (BM_ConstructionToShownWindow)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);

static void BM_IdleWindowCpu (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Program program;
    pumpFor (1000); // start-up follow-ups
    const int seconds = envSeconds ("VIRODAD_BENCH_IDLE_SECONDS", 30);
    for (auto _ : state)
    {
        // Both clocks are read just before and after the same wait. 1.5 s of CPU in a 30 s wait
        // gives 5 percent, where 100 is one core fully used.
        const auto cpu0 = processCpuSeconds();
        const auto thread0 = threadCpuSeconds();
        pumpFor (seconds * 1000.0);
        state.counters["process_cpu_percent"] = 100.0 * (processCpuSeconds() - cpu0) / seconds;
        state.counters["message_thread_cpu_percent"] = 100.0 * (threadCpuSeconds() - thread0) / seconds;
    }
}
// One iteration is enough, since its length is already set by the number of seconds waited.
BENCHMARK (BM_IdleWindowCpu)->Iterations (1)->Unit (benchmark::kSecond);

// The message loop alone, for comparison with the open window.
static void BM_IdleMessageLoopBaseline (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const int seconds = envSeconds ("VIRODAD_BENCH_IDLE_SECONDS", 30);
    for (auto _ : state)
    {
        const auto thread0 = threadCpuSeconds();
        // With no window open, what remains is the cost of pumpFor() itself. Subtracting this
        // figure from the idle window's leaves the window's own share.
        pumpFor (seconds * 1000.0);
        state.counters["message_thread_cpu_percent"] = 100.0 * (threadCpuSeconds() - thread0) / seconds;
    }
}
BENCHMARK (BM_IdleMessageLoopBaseline)->Iterations (1)->Unit (benchmark::kSecond);

static void BM_DemoPlayingGuiLoad (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Program program (demoProject());
    const auto loadEnd = juce::Time::getMillisecondCounter() + 10000;
    // Both conditions are needed: the path shows that a project has arrived in the store, and the
    // controller shows that no load is still running.
    const auto loaded = [&program]
    {
        return program.shell->getStore().getState().filePath.isNotEmpty()
               && !program.shell->getProjectController().isLoading();
    };
    // The wait pumps messages so that the load can make progress on this thread, and gives up
    // after 10 s.
    while (!loaded() && juce::Time::getMillisecondCounter() < loadEnd)
        pumpFor (20);
    pumpFor (500); // the load's follow-ups
    if (program.shell->getStore().getState().filePath.isEmpty())
    {
        state.SkipWithError ("the demo project did not load");
        return;
    }
    // The drum loop open in the Content tab, so its editor follows the transport too.
    for (const auto& [id, content] : program.shell->getStore().getState().contents)
        if (content.type == VirodadStore::ContentState::Type::Sample)
        {
            VirodadStore::SelectContentAction select;
            select.contentId = id;
            select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
            // The dispatch may change the very contents being walked, so the loop is left at once
            // and neither the iterator nor id is used again. Only the first sample found is
            // selected.
            program.shell->getStore().dispatch (select);
            break;
        }
    pumpFor (300);
    const int seconds = envSeconds ("VIRODAD_BENCH_PLAY_SECONDS", 10);
    Virodad::GuiLoadMonitor monitor (33, 500);
    double fpsSum = 0.0, paintShareSum = 0.0;
    int windows = 0;
    // Adds up each snapshot for the averages at the end. The lambda writes to locals by reference,
    // so the monitor has to be stopped before the function returns, as the loop below does.
    monitor.onSnapshot = [&] (const Virodad::GuiLoadSnapshot& s)
    {
        fpsSum += s.framesPerSecond;
        paintShareSum += s.busyFraction;
        ++windows;
    };
    // The song loops over its length, so the whole measurement plays.
    program.shell->setLoopFromToolbar (true);
    const double songEnd = program.shell->getStore().getState().project.songEndBeat;
    VirodadStore::SetLoopRangeAction range;
    range.startBeat = 0.0;
    // A song without length would give an empty range from 0 to 0, so 16 beats stand in for it.
    range.endBeat = songEnd > 0.0 ? songEnd : 16.0;
    range.undo = VirodadStore::makeActionUndoInfo ("Set loop range", false, false);
    program.shell->getStore().dispatch (range);
    pumpFor (100);
    for (auto _ : state)
    {
        // This is a toggle, so it starts playback only from a stopped transport; stopPlayback() at
        // the end of the pass restores that.
        program.shell->togglePlayFromButton();
        monitor.start();
        const auto cpu0 = processCpuSeconds();
        const auto thread0 = threadCpuSeconds();
        int playingSamples = 0, samples = 0;
        // The wait is cut into slices of 100 ms to sample the transport on the way. 10 s give 100
        // samples, and 97 of them playing give 97 percent, which reveals a run that stopped early.
        for (int i = 0; i < seconds * 10; ++i, ++samples)
        {
            pumpFor (100.0);
            playingSamples += program.engine.playing.load() ? 1 : 0;
        }
        state.counters["playing_share_percent"] = 100.0 * playingSamples / juce::jmax (1, samples);
        state.counters["song_end_seconds"] = program.engine.songEnd.load();
        monitor.stop();
        state.counters["process_cpu_percent"] = 100.0 * (processCpuSeconds() - cpu0) / seconds;
        state.counters["message_thread_cpu_percent"] = 100.0 * (threadCpuSeconds() - thread0) / seconds;
        // Read before stopPlayback(), so 1 means that the engine was still playing when the
        // measurement ended.
        state.counters["engine_playing"] = program.engine.playing.load() ? 1.0 : 0.0;
        program.shell->stopPlayback();
    }
    // Averages over the snapshots received; a run too short for a single one reports 0 and avoids
    // a division by zero.
    state.counters["gui_fps"] = windows > 0 ? fpsSum / windows : 0.0;
    state.counters["paint_share_percent"] = windows > 0 ? 100.0 * paintShareSum / windows : 0.0;
}
BENCHMARK (BM_DemoPlayingGuiLoad)->Iterations (1)->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    // Runs before any benchmark opens a window. JUCE itself is not started here, as each benchmark
    // makes its own initialiser and shuts it down again. BM_MixerTabCpu below still runs, because
    // BENCHMARK registers it before main is entered.
    VirodadTest::prepareDesktopForWindows();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The demo project with the Mixer tab in front: idle (stopped, meters
// decayed) and playing; VIRODAD_BENCH_IDLE_SECONDS and ..._PLAY_SECONDS as above.
static void BM_MixerTabCpu (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Program program (demoProject());
    const auto loadEnd = juce::Time::getMillisecondCounter() + 10000;
    while (program.shell->getStore().getState().filePath.isEmpty() && juce::Time::getMillisecondCounter() < loadEnd)
        pumpFor (20);
    if (program.shell->getStore().getState().filePath.isEmpty())
    {
        state.SkipWithError ("the demo project did not load");
        return;
    }
    auto& tabs = program.shell->getBottomTabs();
    // The tab is looked up by its title, so renaming it in the shell means changing it here too.
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    pumpFor (3000); // start-up follow-ups, meters fall to the floor
    const bool playing = state.range (0) != 0;
    // Argument 1 measures playback, 10 s by default, and argument 0 the stopped window, 20 s. Each
    // has its own variable.
    const int seconds = envSeconds (playing ? "VIRODAD_BENCH_PLAY_SECONDS" : "VIRODAD_BENCH_IDLE_SECONDS", playing ? 10 : 20);
    for (auto _ : state)
    {
        // Playback starts before the clocks are read and stops after the last counter, so neither
        // the start nor the stop is in the percentages.
        if (playing)
            program.shell->togglePlayFromButton();
        const auto cpu0 = processCpuSeconds();
        const auto thread0 = threadCpuSeconds();
        pumpFor (seconds * 1000.0);
        state.counters["process_cpu_percent"] = 100.0 * (processCpuSeconds() - cpu0) / seconds;
        state.counters["message_thread_cpu_percent"] = 100.0 * (threadCpuSeconds() - thread0) / seconds;
        if (playing)
            program.shell->stopPlayback();
    }
}
BENCHMARK (BM_MixerTabCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kSecond);
