#include "Common/AudioFormats.h"
#include "support/ChildRun.h"
#include "support/RoutedProjects.h"

#include <gtest/gtest.h>

#include <cmath>

// Busses, sends and solo of projects whose track ids are nothing like the
// engine's own, rendered by the program's "render" command and measured on
// the samples it wrote.
namespace
{
using namespace VirodadTest::RoutedProjects;

class RoutedProjectRender : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override
    {
        folder.createDirectory();
        folder.getChildFile ("home").createDirectory();
        writeLevelSample (folder);
    }
    void TearDown() override { folder.deleteRecursively(); }

    // The mean levels over the middle second of the clip; {-1, -1} after a failure.
    Levels render (const std::vector<TrackFile>& tracks, const juce::String& name)
    {
        const auto project = folder.getChildFile (name + ".kelv");
        project.replaceWithText (projectJson (tracks));
        const auto output = folder.getChildFile (name + ".wav");
        juce::StringPairArray environment;
        environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
        environment.set ("DISPLAY", "");
        const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "render", project.getFullPathName(), "--output",
                                                    output.getFullPathName(), "--no-dither", "--quiet"},
                                                   120000, environment);
        EXPECT_EQ (result.code, 0) << name << ": " << result.output << result.error;

        juce::AudioFormatManager formats;
        Virodad::registerAudioFormats (formats);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
        if (reader == nullptr)
            return {-1.0f, -1.0f};
        juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return middleLevels (audio, (int)(0.5 * rate), (int)rate);
    }
};

struct RouteCase
{
    const char* name;
    std::vector<TrackFile> tracks;
    float left;  // in units of one track straight into the master
    float right; // ... of the same track's level on that side
};

TEST_F (RoutedProjectRender, BussesSendsAndSoloFollowTheProjectsOwnTrackIds)
{
    // One track straight into the master: the unit every other case is measured in.
    const auto direct = render ({{7, 1}}, "direct");
    ASSERT_GT (direct.left, 0.1f);
    ASSERT_NEAR (direct.left, direct.right, 1.0e-4f);
    // What a bus at the centre does to what reaches it, as its own track does.
    const float centre = direct.left / sampleLevel;

    const TrackFile bus{1001, 3, 0.5f, 0.0f, false, false, {0}, {1.0f}, false};
    const TrackFile rightBus{1001, 3, 1.0f, 1.0f, false, false, {0}, {1.0f}, false};
    auto feeder = [] (juce::int64 id) { return TrackFile{id, 1, 1.0f, 0.0f, false, false, {1001}, {1.0f}}; };
    auto with = [] (TrackFile t, auto&& change)
    {
        change (t);
        return t;
    };
    const float viaBus = 0.5f * centre;

    const std::vector<RouteCase> cases{
        {"bus first, feeders after it", {bus, feeder (1002), feeder (1003)}, 2 * viaBus, 2 * viaBus},
        {"ids in reverse order", {feeder (90003), feeder (90002), with (bus, [] (auto& t) { t.trackId = 1001; })},
         2 * viaBus, 2 * viaBus},
        {"muted bus", {with (bus, [] (auto& t) { t.mute = true; }), feeder (1002), feeder (1003)}, 0.0f, 0.0f},
        {"soloed bus keeps its feeders", {with (bus, [] (auto& t) { t.solo = true; }), feeder (1002), feeder (1003)},
         2 * viaBus, 2 * viaBus},
        {"soloed feeder keeps its bus",
         {bus, with (feeder (1002), [] (auto& t) { t.solo = true; }), feeder (1003)}, viaBus, viaBus},
        {"fader before the bus", {bus, with (feeder (1002), [] (auto& t) { t.volume = 0.5f; })}, 0.5f * viaBus,
         0.5f * viaBus},
    };
    for (const auto& c : cases)
    {
        const auto heard = render (c.tracks, juce::String (c.name).replaceCharacter (' ', '_').removeCharacters (","));
        EXPECT_NEAR (heard.left, c.left * direct.left, 2.0e-3f) << c.name;
        EXPECT_NEAR (heard.right, c.right * direct.right, 2.0e-3f) << c.name;
    }

    // A send of half the level, after the fader, to a bus panned hard right;
    // the track's own output still reaches the master at full level.
    const auto send = render ({rightBus, TrackFile{40, 1, 1.0f, 0.0f, false, false, {0, 1001}, {1.0f, 0.5f}}}, "send");
    const auto rightBusAlone = render ({rightBus, feeder (40)}, "right_bus");
    EXPECT_NEAR (rightBusAlone.left, 0.0f, 1.0e-3f);
    EXPECT_GT (rightBusAlone.right, 0.5f * direct.right);
    EXPECT_NEAR (send.left, direct.left, 2.0e-3f);
    EXPECT_NEAR (send.right, direct.right + 0.5f * rightBusAlone.right, 2.0e-3f);

    // The same send with the fader at half: the send follows the fader.
    const auto halfSend =
        render ({rightBus, TrackFile{40, 1, 0.5f, 0.0f, false, false, {0, 1001}, {1.0f, 0.5f}}}, "half_send");
    EXPECT_NEAR (halfSend.right, 0.5f * (direct.right + 0.5f * rightBusAlone.right), 2.0e-3f);
}
} // namespace
