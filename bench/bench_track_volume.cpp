// The message thread's cost of track volume changes with a notes clip open in
// the piano roll: 1,000 changes at one a millisecond through the control
// commands, as a controller or a remote client sends them. Each change's time
// is the message thread's CPU time from its dispatch to the next one's slot,
// so the repaints it causes are counted with it; p99 and the lag behind the
// schedule at the end are reported.
#include "editors/PianoRollContainer.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "app/StartupOptions.h"
#include "store/StateStore.h"
#include "shell/ProjectLifecycleController.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "support/DesktopWindows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <time.h>
#include <vector>

namespace
{
// Counts the calling thread only, and time spent asleep adds nothing, so both readings of a
// difference must be taken on the message thread. 2 s and 500,000 ns give 2000.5 ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1.0e3 + t.tv_nsec * 1.0e-6;
}

// Dispatches messages in slices of about 1 ms until the clock reaches endMs. It can overshoot by a
// slice or by one slow message; with endMs already past it returns at once and dispatches nothing.
void pumpUntil (double endMs)
{
    while (juce::Time::getMillisecondCounterHiRes() < endMs)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

// The benchmark relies on two things here: the notes clip has id 704, which it selects, and there
// are two tracks, as the changes alternate between indices 0 and 1.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Levels", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 900, "nextTrackId": 50,
  "tracks": [
    {"trackId": 33, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "colorIndex": 2,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [704]},
    {"trackId": 12, "index": 1, "type": 0, "name": "Pad", "internalInstrumentId": "sub", "colorIndex": 5,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 704, "trackIndex": 0, "type": 0, "name": "Lead", "startBeat": 0.0, "lengthBeats": 16.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 1.0, "velocity": 100},
                   {"note": 64, "start": 1.0, "duration": 1.0, "velocity": 90},
                   {"note": 67, "start": 2.0, "duration": 1.0, "velocity": 80},
                   {"note": 72, "start": 3.0, "duration": 1.0, "velocity": 70}]}]
})";
} // namespace

static void BM_VolumeChangesWithPianoRollOpen (benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the window, the devices and the engine
    // that use JUCE.
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::TemporaryFile file (".kelv");
    file.getFile().replaceWithText (project);
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    // The window owns the shell from setContentOwned on. As it is declared after the engine and
    // the devices, it deletes the shell while both still exist.
    auto* shell = new AppShell (engine, devices, {}, {}, {}, false, {}, true, false, 5555,
                                Virodad::GpuStartupOverride::forcedOff, file.getFile().getFullPathName());
    window.setContentOwned (shell, false);
    window.setBounds (0, 0, 1600, 1000);
    window.setVisible (true);

    const auto loaded = [shell]
    { return shell->getStore().getState().filePath.isNotEmpty() && !shell->getProjectController().isLoading(); };
    // Waits at most ten seconds. A load that fails or runs over isn't reported here but by the
    // piano roll check below.
    const auto loadEnd = juce::Time::getMillisecondCounterHiRes() + 10000;
    while (!loaded() && juce::Time::getMillisecondCounterHiRes() < loadEnd)
        pumpUntil (juce::Time::getMillisecondCounterHiRes() + 20);
    shell->setBottomPanelVisible (true);
    VirodadStore::SelectContentAction select;
    select.contentId = 704;
    select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
    shell->getStore().dispatch (select);
    // A second for the selection, layout and first paints, so their cost stays out of the first
    // changes.
    pumpUntil (juce::Time::getMillisecondCounterHiRes() + 1000);
    if (shell->getPianoRoll().getContent() != 704 || !shell->getPianoRoll().isShowing())
    {
        state.SkipWithError ("the piano roll does not show the clip");
        return;
    }

    constexpr int changes = 1000;
    std::vector<double> perChange;
    double lagMs = 0.0, paints = 0.0;
    for (auto _ : state)
    {
        // Only the last iteration's times reach the counters.
        perChange.clear();
        const int paints0 = shell->getPianoRoll().getRoll().getPaintCount();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        for (int i = 0; i < changes; ++i)
        {
            const auto cpu0 = threadCpuMs();
            auto* params = new juce::DynamicObject();
            params->setProperty ("trackIndex", i % 2);
            // Runs from 0.2 up to 0.794, then starts again; i = 50 gives 0.5. A track's successive
            // values always differ, so no change repeats the level already set.
            params->setProperty ("value", 0.2 + 0.6 * (i % 100) / 100.0);
            shell->executeControlCommand ("track.setVolume", juce::var (params));
            // The deadline counts from start, not from the previous change, so a late change
            // doesn't push back the later slots and the delay shows up as lag.
            pumpUntil (start + (i + 1));
            perChange.push_back (threadCpuMs() - cpu0);
        }
        lagMs = juce::Time::getMillisecondCounterHiRes() - (start + changes);
        paints = shell->getPianoRoll().getRoll().getPaintCount() - paints0;
        // The changes are paced, so this is about a second at best; the cost is in the counters.
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }
    std::sort (perChange.begin(), perChange.end());
    double sum = 0.0;
    for (const auto ms : perChange)
        sum += ms;
    state.counters["mean_ms_per_change"] = sum / (double)perChange.size();
    // With 1,000 sorted times the index is 0.99 * 999 = 989.01, cut to 989, which leaves ten
    // slower changes above it.
    state.counters["p99_ms_per_change"] = perChange[(size_t)(0.99 * (double)(perChange.size() - 1))];
    state.counters["max_ms_per_change"] = perChange.back();
    state.counters["lag_behind_schedule_ms"] = lagMs;
    state.counters["piano_roll_paints"] = paints;
}
BENCHMARK (BM_VolumeChangesWithPianoRollOpen)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Comes before the benchmarks run, and so before the first window is created.
    VirodadTest::prepareDesktopForWindows();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
