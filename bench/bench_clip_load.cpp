// Load of a project whose one track holds 10,000 note clips (the file written
// once, as text), into a prepared engine: time per load and the peak resident
// memory the load adds. Targets: under 1 s and 200 MB.
#include "sync/StateStoreProjectPersistence.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstring>
#include <fstream>
#include <string>

using namespace VirodadStore;
using Persistence = StateStoreProjectPersistence;

namespace
{
// Writes one JSON project to the temp folder, then loads it three times, each time into a new
// engine and a new AppState. Building and tearing down both happens with the timer paused, so the
// timed part is the loadProjectNow call and its result check. Memory comes from the kernel's
// figures for this process: the resident size is read and the peak reset just before the load, and
// the peak is read just after it. The clip count is read back from the engine's track, not from
// the state.
constexpr int clipCount = 10000;

juce::File projectFile()
{
    static const auto file = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_clip_load.kelv");
        std::string contents, ids;
        for (int c = 0; c < clipCount; ++c)
        {
            const auto id = std::to_string (c + 1);
            // Ids start at 1 and the clips lie end to end: c = 9999 gives id 10000 at beat 39996,
            // so nextContentId is 10001.
            contents += (c > 0 ? "," : "") + std::string ("{\"id\":") + id + ",\"trackIndex\":0,\"type\":0,\"name\":\"C" + id +
                        "\",\"startBeat\":" + std::to_string (c * 4) + ",\"lengthBeats\":4,\"notesData\":["
                        "{\"note\":48,\"start\":0,\"duration\":1,\"velocity\":100},"
                        "{\"note\":55,\"start\":2,\"duration\":1,\"velocity\":90}]}";
            ids += (c > 0 ? "," : "") + id;
        }
        const auto text = "{\"version\":1,\"nextContentId\":" + std::to_string (clipCount + 1) +
                          ",\"tracks\":[{\"trackId\":1,\"index\":0,\"type\":0,\"name\":\"Dense\",\"contentIds\":[" + ids +
                          "]}],\"contents\":[" + contents + "]}";
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // whole before its path is returned.
        std::ofstream (f.getFullPathName().toStdString()) << text;
        return f;
    }();
    return file;
}

// A size line of /proc/self/status ("VmRSS:", "VmHWM:" for the peak since the last reset), in bytes.
double statusBytes (const char* key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    // The key must start the line. For "VmRSS: 2048 kB", stod skips the blanks and stops at the
    // unit, giving 2048 * 1024 = 2097152.
    while (std::getline (status, line))
        if (line.rfind (key, 0) == 0)
            return std::stod (line.substr (std::strlen (key))) * 1024.0;
    return 0.0;
}

void resetResidentPeak()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

void BM_LoadManyClipsOnOneTrack (benchmark::State& st)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto file = projectFile();
    juce::AudioPluginFormatManager formats;
    double addedPeak = 0.0;
    size_t clips = 0;
    for (auto _ : st)
    {
        st.PauseTiming();
        auto engine = std::make_unique<HostAudioProcessor>();
        engine->prepareToPlay (48000.0, 512);
        auto state = std::make_unique<AppState>();
        ProjectPersistence::LoadIssueList issues;
        const double before = statusBytes ("VmRSS:");
        // Brings the peak down to the present resident size; otherwise the peak of an earlier
        // round would count again.
        resetResidentPeak();
        st.ResumeTiming();

        const auto result = Persistence::loadProjectNow (file, *state, *engine, formats, issues);
        benchmark::DoNotOptimize (result.wasOk());

        st.PauseTiming();
        addedPeak = std::max (addedPeak, statusBytes ("VmHWM:") - before);
        clips = engine->getTrack (0)->clipSnapshot.readForMessageThread()->entries.size();
        state.reset();
        engine->releaseResources();
        engine.reset();
        st.ResumeTiming();
    }
    st.counters["clips"] = (double)clips;
    st.counters["fileBytes"] = (double)file.getSize();
    st.counters["peakAddedMB"] = addedPeak / (1024.0 * 1024.0);
}
BENCHMARK (BM_LoadManyClipsOnOneTrack)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

BENCHMARK_MAIN();
