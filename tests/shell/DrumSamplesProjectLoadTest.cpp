// A drums track whose rows play other samples than their kit's, written by
// hand and opened the way the program opens a project.
#include "editors/DrumSampleFiles.h"

#include "editors/beats/KitBeatsEngine.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/ShellFakes.h"
#include "support/MessagePump.h"
#include "ShellMaker.h"

#include <gtest/gtest.h>

namespace
{
class DrumSamplesProjectLoad : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void TearDown() override
    {
        shell.reset();
        VirodadTest::pumpMessages (20);
        ShellHomeFixture::TearDown();
    }
};
} // namespace

TEST_F (DrumSamplesProjectLoad, RowsReorderedAgainstTheirKitPlayTheSamplesTheFileGivesThem)
{
    using EditorsTest::clickSample;
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad");
    const auto kit = documents.getChildFile ("Drumkits/Origin");
    ASSERT_TRUE (kit.createDirectory());
    ASSERT_TRUE (EditorsTest::writeSample (kit.getChildFile ("hat.wav"), clickSample (64, {{7, 1.0f}})));
    ASSERT_TRUE (EditorsTest::writeSample (kit.getChildFile ("kick.wav"), clickSample (64, {{3, 1.0f}})));
    ASSERT_TRUE (EditorsTest::writeSample (kit.getChildFile ("snare.wav"), clickSample (64, {{11, 1.0f}})));
    ASSERT_TRUE (kit.getChildFile ("drumkit.json").replaceWithText (R"({"kitName": "Origin", "instruments": [
        {"name": "Hat", "file": "hat.wav"}, {"name": "Kick", "file": "kick.wav"}, {"name": "Snare", "file": "snare.wav"}]})"));
    const auto tom = documents.getChildFile ("Elsewhere/tom.wav");
    ASSERT_TRUE (tom.getParentDirectory().createDirectory());
    ASSERT_TRUE (EditorsTest::writeSample (tom, clickSample (64, {{23, 1.0f}})));

    // Two tracks listed against their ids; the drums one second, its rows
    // reordered from the kit's and the first given a sample from elsewhere.
    const auto tomPath = juce::JSON::toString (tom.getFullPathName());
    const auto file = documents.getChildFile ("Songs/kit-rows.kelv");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (R"({"version": 1, "projectTitle": "Rows", "nextContentId": 900, "nextTrackId": 95,
      "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0},
      "tracks": [
        {"trackId": 93, "index": 0, "type": 0, "name": "Keys", "volume": 1.0, "pan": 0.0, "contentIds": []},
        {"trackId": 41, "index": 1, "type": 2, "name": "Drums", "volume": 1.0, "pan": 0.0, "contentIds": [],
         "beatsKitName": "Origin",
         "beatsEngineState": {"kitName": "Origin", "numTracks": 3,
           "drumTracks": [{"name": "Tom"}, {"name": "Snare"}, {"name": "Kick"}],
           "drumSamples": [[{"minVelocity": 0.0, "files": [)" + tomPath + R"(]}],
                           [{"minVelocity": 0.0, "files": ["snare.wav"]}],
                           [{"minVelocity": 0.0, "files": ["kick.wav"]}]]}}],
      "contents": []})"));

    shell = VirodadTest::makeShell (engine, devices, true);
    auto* params = new juce::DynamicObject();
    params->setProperty ("path", file.getFullPathName());
    const auto loaded = shell->executeControlCommand ("project.load", juce::var (params));
    ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);

    KitBeatsEngine* beats = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        auto* track = engine.getTrack (1);
        beats = track != nullptr ? kitBeatsEngineOf (*track) : nullptr;
        return !shell->getProjectController().isLoading() && beats != nullptr && beats->getActiveKitEntry() != nullptr
               && beats->getActiveKitEntry()->layers.size() == 3;
    }, 10000));
    const auto& layers = beats->getActiveKitEntry()->layers;
    const juce::StringArray firstFiles {layers[0].front().files.front(), layers[1].front().files.front(),
                                        layers[2].front().files.front()};
    juce::StringArray expected;
    expected.addArray ({tom.getFullPathName(), juce::String ("snare.wav"), juce::String ("kick.wav")});
    EXPECT_EQ (firstFiles, expected);
    EXPECT_TRUE (beats->hasCustomDrumSamples()) << "the rows differ from the kit";

    // Saved again, the track's state names the same samples.
    const auto& stored = shell->getStore().getState().tracks[1].beatsEngineState;
    EXPECT_EQ (stored["drumSamples"][0][0]["files"][0].toString(), tom.getFullPathName());
    EXPECT_EQ (stored["drumSamples"][2][0]["files"][0].toString(), "kick.wav");
}
