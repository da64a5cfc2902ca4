// A project whose global tempo and time signature disagree with its first
// tempo and meter points, loaded as the program loads it and then synced as
// the shell syncs a new state: the points are what the lanes show, so they are
// what plays, and the global values follow them.

#include "engine/support/EngineBuilder.h"
#include "sync/StateMockFormat.h"
#include "sync/StateStoreProjectPersistence.h"
#include "sync/StateStoreSync.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VirodadStore;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;

struct LoadedTimeline
{
    AppState state;
    std::vector<int64_t> clickStarts, accentStarts;
};

// The metronome's clicks over `seconds` after the file is loaded and played from 0.
LoadedTimeline loadAndClick (const juce::String& global, double seconds)
{
    const auto file = juce::File::createTempFile (".kelv");
    EXPECT_TRUE (file.replaceWithText ("{\"version\":1,\"global\":{" + global +
                                       ",\"metronomeEnabled\":true,\"metronomeVolume\":0.5},"
                                       "\"tracks\":[],\"contents\":[]}"));
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new SyncTest::StateMockFormat());
    HostAudioProcessor engine;
    VirodadTest::EngineBuilder build (engine, rate, block);

    LoadedTimeline out;
    ProjectPersistence::LoadIssueList issues;
    const auto result = StateStoreProjectPersistence::loadProjectNow (file, out.state, engine, formats, issues);
    file.deleteFile();
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    StateStoreSync (engine).syncToEngine (out.state);

    build.play();
    const auto audio = VirodadTest::renderBlocks (engine, (int)(seconds * rate) / block, block);
    float loudest = 0.0f;
    std::vector<std::pair<int64_t, float>> onsets;
    int silent = 100;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const float v = std::abs (audio.getSample (0, i));
        if (v != 0.0f && silent >= 100)
            onsets.push_back ({i - 1, std::abs (audio.getSample (0, i))});
        silent = v == 0.0f ? silent + 1 : 0;
    }
    for (const auto& [at, level] : onsets)
        loudest = std::max (loudest, level);
    for (const auto& [at, level] : onsets)
    {
        out.clickStarts.push_back (at);
        if (level == loudest)
            out.accentStarts.push_back (at); // the accent is the louder, higher click
    }
    return out;
}
} // namespace

TEST (ProjectTimelineLoad, TheFirstTempoAndMeterPointsWinOverTheGlobalValues)
{
    // 150 BPM (a beat is 19200 samples) in 3/4, where the global values say 100 BPM in 4/4.
    const auto loaded = loadAndClick ("\"bpm\":100,\"beatsPerBar\":4,\"beatUnit\":4,"
                                      "\"tempoPoints\":[{\"beat\":0,\"bpm\":150},{\"beat\":64,\"bpm\":90,\"ramp\":true}],"
                                      "\"meterPoints\":[{\"bar\":0,\"numerator\":3,\"denominator\":4},"
                                      "{\"bar\":20,\"numerator\":7,\"denominator\":8}]",
                                      2.5);
    const auto& project = loaded.state.project;
    EXPECT_DOUBLE_EQ (project.bpm, 150.0);
    ASSERT_EQ (project.tempoPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (project.tempoPoints[1].bpm, 90.0);
    EXPECT_EQ (project.beatsPerBar, 3);
    EXPECT_EQ (project.beatUnit, 4);
    ASSERT_EQ (project.meterPoints.size(), 2u);
    EXPECT_EQ (loaded.clickStarts, (std::vector<int64_t>{0, 19200, 38400, 57600, 76800, 96000, 115200}));
    EXPECT_EQ (loaded.accentStarts, (std::vector<int64_t>{0, 57600, 115200}));
}

TEST (ProjectTimelineLoad, ASingleTempoOrMeterPointIsTheProjectsTempoAndTimeSignature)
{
    // A lone point at beat 8 tempo is the tempo from the start; a lone uncoloured meter is the time signature.
    const auto loaded = loadAndClick ("\"bpm\":100,\"beatsPerBar\":4,\"beatUnit\":4,"
                                      "\"tempoPoints\":[{\"beat\":8,\"bpm\":75}],"
                                      "\"meterPoints\":[{\"bar\":0,\"numerator\":2,\"denominator\":4}]",
                                      3.0);
    const auto& project = loaded.state.project;
    // Installed with a copy at beat 0, as a tempo edit installs it: two points at 75.
    EXPECT_DOUBLE_EQ (project.bpm, 75.0);
    EXPECT_EQ (project.tempoPoints.size(), 2u);
    EXPECT_TRUE (project.meterPoints.empty());
    EXPECT_EQ (project.beatsPerBar, 2);
    // 75 BPM: a beat is 38400 samples; 2/4: every second click accented.
    EXPECT_EQ (loaded.clickStarts, (std::vector<int64_t>{0, 38400, 76800, 115200}));
    EXPECT_EQ (loaded.accentStarts, (std::vector<int64_t>{0, 76800}));
}

TEST (ProjectTimelineLoad, AProjectWithoutPointsKeepsItsGlobalValues)
{
    const auto loaded = loadAndClick ("\"bpm\":96,\"beatsPerBar\":5,\"beatUnit\":8", 1.5);
    EXPECT_DOUBLE_EQ (loaded.state.project.bpm, 96.0);
    EXPECT_EQ (loaded.state.project.beatsPerBar, 5);
    EXPECT_EQ (loaded.state.project.beatUnit, 8);
    EXPECT_TRUE (loaded.state.project.tempoPoints.empty());
    // An eighth at 96 BPM is 15000 samples.
    EXPECT_EQ (loaded.clickStarts, (std::vector<int64_t>{0, 15000, 30000, 45000, 60000}));
    EXPECT_EQ (loaded.accentStarts, (std::vector<int64_t>{0}));
}
