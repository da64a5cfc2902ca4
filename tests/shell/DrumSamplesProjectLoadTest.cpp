// A drums track whose rows play other samples than their kit's, written by
// hand and opened the way the program opens a project.
#include "editors/DrumSampleFiles.h"

#include "editors/beats/BeatsEditorContainer.h"
#include "engine/beats/KitBeatsEngine.h"
#include "shell/ContentEditorContainer.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/ShellFakes.h"
#include "store/actions/SelectionTransportProjectActions.h"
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

    // Opens the file the way the control command does and waits until the
    // load's thread has handed the engine back (it is never read while the
    // load writes) with the track's three kit rows in place.
    KitBeatsEngine* loadWaitingForThreeKitRows (const juce::File& file, int trackIndex)
    {
        auto* params = new juce::DynamicObject();
        params->setProperty ("path", file.getFullPathName());
        const auto loaded = shell->executeControlCommand ("project.load", juce::var (params));
        EXPECT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
        KitBeatsEngine* beats = nullptr;
        const bool ready = VirodadTest::pumpMessagesUntil ([&] {
            if (shell->getProjectController().isLoading())
                return false;
            auto* track = engine.getTrack (trackIndex);
            beats = track != nullptr ? kitBeatsEngineOf (*track) : nullptr;
            return beats != nullptr && beats->getActiveKitEntry() != nullptr
                   && beats->getActiveKitEntry()->layers.size() == 3;
        }, 10000);
        return ready ? beats : nullptr;
    }
};
// The "Origin" kit: a hat clicking at frame 7, a kick at 3 and a snare at 11.
bool writeOriginKit (const juce::File& documents)
{
    using EditorsTest::clickSample;
    const auto kit = documents.getChildFile ("Drumkits/Origin");
    return kit.createDirectory()
           && EditorsTest::writeSample (kit.getChildFile ("hat.wav"), clickSample (64, {{7, 1.0f}}))
           && EditorsTest::writeSample (kit.getChildFile ("kick.wav"), clickSample (64, {{3, 1.0f}}))
           && EditorsTest::writeSample (kit.getChildFile ("snare.wav"), clickSample (64, {{11, 1.0f}}))
           && kit.getChildFile ("drumkit.json").replaceWithText (R"({"kitName": "Origin", "instruments": [
        {"name": "Hat", "file": "hat.wav"}, {"name": "Kick", "file": "kick.wav"}, {"name": "Snare", "file": "snare.wav"}]})");
}
} // namespace

TEST_F (DrumSamplesProjectLoad, RowsReorderedAgainstTheirKitPlayTheSamplesTheFileGivesThem)
{
    using EditorsTest::clickSample;
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad");
    ASSERT_TRUE (writeOriginKit (documents));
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
    auto* beats = loadWaitingForThreeKitRows (file, 1);
    ASSERT_NE (beats, nullptr);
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

// A drums track written by hand (listed first, its ids and "index" fields not
// the program's) whose rows route to numbers no track id can be: a number
// beyond 64 bits and one that reads as infinite. Those routes are dropped;
// the rest of the project, the other routes among it, loads as written.
TEST_F (DrumSamplesProjectLoad, RouteNumbersNoIdCanBeAreDroppedAndTheRestLoads)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad");
    ASSERT_TRUE (writeOriginKit (documents));
    const auto file = documents.getChildFile ("Songs/kit-routes.kelv");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (R"({"version": 1, "projectTitle": "Routes", "nextContentId": 500, "nextTrackId": 120,
      "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0},
      "tracks": [
        {"trackId": 117, "index": 4, "type": 2, "name": "Drums", "volume": 1.0, "pan": 0.0, "contentIds": [],
         "beatsKitName": "Origin",
         "beatsEngineState": {"kitName": "Origin", "numTracks": 3,
           "drumTracks": [{"name": "Hat"}, {"name": "Kick"}, {"name": "Snare"}],
           "drumOutputTargets": [[1e300, 52], [1e400], [52.0, -1e300, -1]]}},
        {"trackId": 52, "index": 0, "type": 0, "name": "Bus", "volume": 1.0, "pan": 0.0, "contentIds": []}],
      "contents": []})"));

    shell = VirodadTest::makeShell (engine, devices, true);
    auto* beats = loadWaitingForThreeKitRows (file, 0);
    ASSERT_NE (beats, nullptr);
    EXPECT_EQ (beats->getDrumOutputTargets (0), (std::vector<int64_t>{52}));
    EXPECT_EQ (beats->getDrumOutputTargets (1), (std::vector<int64_t>{-1})) << "nothing left: the default output";
    EXPECT_EQ (beats->getDrumOutputTargets (2), (std::vector<int64_t>{52, -1}));

    const auto& tracks = shell->getStore().getState().tracks;
    ASSERT_EQ (tracks.size(), 2u);
    EXPECT_EQ (tracks[0].name, "Drums");
    EXPECT_EQ (tracks[0].trackId, 117);
    EXPECT_EQ (tracks[1].name, "Bus");
    EXPECT_EQ (tracks[1].trackId, 52);
    EXPECT_EQ (shell->getStore().getState().projectTitle, "Routes");
    EXPECT_DOUBLE_EQ (shell->getStore().getState().project.bpm, 110.0);
}

namespace
{
// First frame of each 16th-note step window that sounds, relative to the
// step's start (-1: silent), over the first `steps` steps of the song.
std::vector<int> stepClickOffsets (HostAudioProcessor& engine, int steps, int framesPerStep)
{
    std::vector<float> song;
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    engine.positionSamples.store (0);
    engine.playing.store (true);
    while ((int)song.size() < steps * framesPerStep)
    {
        buffer.clear();
        engine.processBlock (buffer, midi);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            song.push_back (std::abs (buffer.getSample (0, i)) + std::abs (buffer.getSample (1, i)));
    }
    engine.playing.store (false);
    std::vector<int> offsets;
    for (int s = 0; s < steps; ++s)
    {
        int first = -1;
        for (int i = 0; i < framesPerStep && first < 0; ++i)
            if (song[(size_t)(s * framesPerStep + i)] > 1e-4f)
                first = i;
        offsets.push_back (first);
    }
    return offsets;
}
} // namespace

TEST_F (DrumSamplesProjectLoad, AKitPatternReachesTheRowsPlayingItsDrumsThoughTheFileReorderedAndRenamedThem)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad");
    ASSERT_TRUE (writeOriginKit (documents));
    const auto kit = documents.getChildFile ("Drumkits/Origin");
    // The kit's pattern, keyed by the kit's names: kick, snare, hat, kick.
    ASSERT_TRUE (kit.getChildFile ("patterns.json").replaceWithText (
        R"({"patterns": [{"name": "Groove", "steps": {"Kick": "1001", "Snare": "0100", "Hat": "0010"}}]})"));

    // The rows as the file keeps them: the snare renamed "Kick" (a name the
    // kit gives another drum), the kick renamed "Boom", the hat as it was.
    const auto file = documents.getChildFile ("Songs/renamed-rows.kelv");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (R"({"version": 1, "projectTitle": "Rows", "nextContentId": 900, "nextTrackId": 95,
      "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0},
      "tracks": [
        {"trackId": 93, "index": 0, "type": 0, "name": "Keys", "volume": 1.0, "pan": 0.0, "contentIds": []},
        {"trackId": 41, "index": 1, "type": 2, "name": "Drums", "volume": 1.0, "pan": 0.0, "contentIds": [877],
         "beatsKitName": "Origin",
         "beatsEngineState": {"kitName": "Origin", "numTracks": 3,
           "drumTracks": [{"name": "Kick", "pan": 0.0}, {"name": "Hat", "pan": 0.0}, {"name": "Boom", "pan": 0.0}],
           "drumSamples": [[{"minVelocity": 0.0, "files": ["snare.wav"]}],
                           [{"minVelocity": 0.0, "files": ["hat.wav"]}],
                           [{"minVelocity": 0.0, "files": ["kick.wav"]}]]}}],
      "contents": [{"id": 877, "trackIndex": 1, "type": 3, "name": "Beat", "startBeat": 0.0, "lengthBeats": 4.0,
                    "beatsNumSteps": 16}]})"));

    engine.prepareToPlay (48000.0, 480);
    shell = VirodadTest::makeShell (engine, devices, true);
    shell->setSize (1200, 800);
    auto* params = new juce::DynamicObject();
    params->setProperty ("path", file.getFullPathName());
    const auto loaded = shell->executeControlCommand ("project.load", juce::var (params));
    ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);

    KitBeatsEngine* beats = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        if (shell->getProjectController().isLoading())
            return false;
        auto* track = engine.getTrack (1);
        beats = track != nullptr ? kitBeatsEngineOf (*track) : nullptr;
        return beats != nullptr && beats->getRowNames().size() == 3
               && beats->getRowNames()[2] == "Boom" && beats->hasPattern ("Groove");
    }, 10000));

    // Picked from the editor's pattern list.
    VirodadStore::SelectContentAction select;
    select.contentId = 877;
    shell->getStore().dispatch (select);
    VirodadTest::pumpMessages (50);
    auto* active = shell->getContentEditorContainer()->getActiveEditor();
    auto* editor = active != nullptr ? dynamic_cast<BeatsEditorContainer*> (active->getComponent()) : nullptr;
    ASSERT_NE (editor, nullptr);
    const int groove = beats->getPatternNames().indexOf ("Groove");
    ASSERT_GE (groove, 0);
    editor->applyPattern (groove);
    VirodadTest::pumpMessages (20);

    const auto* content = shell->getStore().getState().findContent (877);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->beatsNumSteps, 4);
    const auto& grid = *engine.getTrack (1)->contents[0]->beatsStepData;
    auto rowText = [&] (int row)
    {
        juce::String text;
        for (int j = 0; j < 4; ++j)
            text << (grid.steps[row][j] ? "1" : "0");
        return text;
    };
    EXPECT_EQ (rowText (0), "0100") << "the snare row";
    EXPECT_EQ (rowText (1), "0010") << "the hat row";
    EXPECT_EQ (rowText (2), "1001") << "the kick row";

    // At 100 bpm a 16th is 7200 frames: kick (3), snare (11), hat (7), kick.
    EXPECT_EQ (stepClickOffsets (engine, 4, 7200), (std::vector<int>{3, 11, 7, 3}));
}

// Two beats clips written by hand beside a notes clip: each plays its own grid, the
// notes clip none.
TEST_F (DrumSamplesProjectLoad, EachBeatsClipOfTheFilePlaysItsOwnGrid)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad");
    ASSERT_TRUE (writeOriginKit (documents));

    // The later clip listed first, with the higher id; the notes clip between them.
    const auto file = documents.getChildFile ("Songs/two-grids.kelv");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (R"({"version": 1, "projectTitle": "Grids", "nextContentId": 900, "nextTrackId": 95,
      "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0},
      "tracks": [
        {"trackId": 93, "index": 0, "type": 0, "name": "Keys", "volume": 1.0, "pan": 0.0, "contentIds": [512]},
        {"trackId": 41, "index": 1, "type": 2, "name": "Drums", "volume": 1.0, "pan": 0.0, "contentIds": [803, 277],
         "beatsKitName": "Origin",
         "beatsEngineState": {"kitName": "Origin", "numTracks": 3,
           "drumTracks": [{"name": "Hat", "pan": 0.0}, {"name": "Kick", "pan": 0.0}, {"name": "Snare", "pan": 0.0}],
           "drumSamples": [[{"minVelocity": 0.0, "files": ["hat.wav"]}],
                           [{"minVelocity": 0.0, "files": ["kick.wav"]}],
                           [{"minVelocity": 0.0, "files": ["snare.wav"]}]]}}],
      "contents": [
        {"id": 803, "trackIndex": 1, "type": 3, "name": "Later", "startBeat": 1.0, "lengthBeats": 1.0,
         "lengthIsManual": true, "beatsNumSteps": 4, "beatsGridData": "0001|0010|0100"},
        {"id": 512, "trackIndex": 0, "type": 0, "name": "Keys", "startBeat": 0.0, "lengthBeats": 2.0, "notesData": []},
        {"id": 277, "trackIndex": 1, "type": 3, "name": "Earlier", "startBeat": 0.0, "lengthBeats": 1.0,
         "lengthIsManual": true, "beatsNumSteps": 4, "beatsGridData": "1000|0100|0010"}]})"));

    engine.prepareToPlay (48000.0, 480);
    shell = VirodadTest::makeShell (engine, devices, true);
    ASSERT_NE (loadWaitingForThreeKitRows (file, 1), nullptr);

    // At 100 bpm a 16th is 7200 frames: hat (7), kick (3), snare (11); then the later clip.
    EXPECT_EQ (stepClickOffsets (engine, 8, 7200), (std::vector<int>{7, 3, 11, -1, -1, 11, 3, 7}));
}

// A row whose sample clicks on one frame, played at the file's rate from a
// file written by hand. A click on the second-last frame is heard where it
// lies; one on the last frame never is: the voice ends when it reaches it.
TEST_F (DrumSamplesProjectLoad, ADrumHitEndsBeforeTheLastFrameOfItsSample)
{
    using EditorsTest::clickSample;
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad");
    ASSERT_TRUE (writeOriginKit (documents));
    const auto kit = documents.getChildFile ("Drumkits/Origin");
    ASSERT_TRUE (EditorsTest::writeSample (kit.getChildFile ("edge62.wav"), clickSample (64, {{62, 1.0f}})));
    ASSERT_TRUE (EditorsTest::writeSample (kit.getChildFile ("edge63.wav"), clickSample (64, {{63, 1.0f}})));

    // The rows in another order than the kit's; the clip's id above the file's next id.
    const auto file = documents.getChildFile ("Songs/last-frame.kelv");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (R"({"version": 1, "projectTitle": "Edge", "nextContentId": 90, "nextTrackId": 95,
      "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0},
      "tracks": [
        {"trackId": 88, "index": 0, "type": 2, "name": "Drums", "volume": 1.0, "pan": 0.0, "contentIds": [731],
         "beatsKitName": "Origin",
         "beatsEngineState": {"kitName": "Origin", "numTracks": 3,
           "drumTracks": [{"name": "Snare", "pan": 0.0}, {"name": "Hat", "pan": 0.0}, {"name": "Kick", "pan": 0.0}],
           "drumSamples": [[{"minVelocity": 0.0, "files": ["edge62.wav"]}],
                           [{"minVelocity": 0.0, "files": ["edge63.wav"]}],
                           [{"minVelocity": 0.0, "files": ["kick.wav"]}]]}}],
      "contents": [{"id": 731, "trackIndex": 0, "type": 3, "name": "Edges", "startBeat": 0.0, "lengthBeats": 1.0,
                    "lengthIsManual": true, "beatsNumSteps": 4, "beatsGridData": "1000|0100|0010"}]})"));

    engine.prepareToPlay (48000.0, 480);
    shell = VirodadTest::makeShell (engine, devices, true);
    ASSERT_NE (loadWaitingForThreeKitRows (file, 0), nullptr);

    // At 100 bpm a 16th is 7200 frames: frame 62 heard, frame 63 not, the kick at 3.
    EXPECT_EQ (stepClickOffsets (engine, 4, 7200), (std::vector<int>{62, -1, 3, -1}));
}
