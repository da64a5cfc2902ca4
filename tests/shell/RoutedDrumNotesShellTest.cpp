// A drums track whose MIDI output names another track plays that track's
// instrument: the running window over a project written here, played on the
// test sound card, heard in what the card captured.

#include "app/audio/AudioDeviceStartup.h"
#include "app/audio/TestAudioDevice.h"
#include "engine/beats/KitBeatsEngine.h"
#include "shell/MainToolbar.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

struct RouteCase
{
    const char* name;
    int targetKind;       // the beats engine's MIDI output kind as stored
    const char* targetId; // a track uid (or none)
    bool keysSound;
};

class RoutedDrumNotes : public VirodadTest::ProjectWindowFixture, public ::testing::WithParamInterface<RouteCase>
{
protected:
    juce::AudioProcessorPlayer player;
    Virodad::AudioDeviceStartupResult audio;
    bool fakeAudioBefore = false;

    void SetUp() override {}

    bool startTestCard()
    {
        fakeAudioBefore = Virodad::TestHostIo::isFakeAudioEnabled();
        Virodad::TestHostIo::setFakeAudioEnabled (true);
        audio = Virodad::startAudioDevice (true, player);
        if (audio.deviceManager == nullptr)
            return false;
        player.setProcessor (&engine);
        deviceManager = audio.deviceManager.get();
        return true;
    }

    void TearDown() override
    {
        ProjectWindowFixture::TearDown();
        if (audio.deviceManager != nullptr)
        {
            audio.deviceManager->removeAudioCallback (&player);
            audio.deviceManager->closeAudioDevice();
        }
        player.setProcessor (nullptr);
        audio = Virodad::AudioDeviceStartupResult{};
        Virodad::TestHostIo::setFakeAudioEnabled (fakeAudioBefore);
    }

    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }

    // Drums (silent rows, a step on every beat) on track 0, a synth with no
    // clip of its own on track 1; the drums' MIDI output as the case says.
    static juce::String project (const RouteCase& c)
    {
        juce::String midiOut;
        if (c.targetKind != 0)
            midiOut << R"(, "midiOutTargetKind": )" << c.targetKind << R"(, "midiOutTargetId": ")" << c.targetId
                    << R"(", "midiOutTargetName": "Keys", "midiOutChannel": 1)";
        return R"({
  "version": 1, "projectTitle": "Routed", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 900, "nextTrackId": 700,
  "tracks": [
    {"trackId": 613, "trackUid": "drm-q7", "index": 0, "type": 2, "name": "Beat",
     "beatsEngineState": {"numTracks": 2, "drumTracks": [
        {"name": "Kick", "midiNote": 48, "volume": 0.0}, {"name": "Hat", "midiNote": 55, "volume": 0.0}])" +
               midiOut + R"(},
     "contentIds": [871]},
    {"trackId": 95, "trackUid": "keys-k2", "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "contentIds": []}],
  "contents": [{"id": 871, "trackIndex": 0, "type": 3, "name": "Steps", "startBeat": 0.0, "lengthBeats": 32.0,
                "lengthIsManual": true, "beatsNumSteps": 16,
                "beatsGridData": "1000100010001000|0010001000100010"}]
})";
    }
};

TEST_P (RoutedDrumNotes, TheTargetTracksInstrumentSoundsOnlyThroughTheRoute)
{
    const auto& c = GetParam();
    ASSERT_TRUE (startTestCard());
    ASSERT_TRUE (openWindow (project (c)));
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* drums = engine.getTrack (0);
            auto* keys = engine.getTrack (1);
            return drums != nullptr && drums->beatsEngine != nullptr && keys != nullptr &&
                   keys->builtInInstrument != nullptr;
        },
        5000))
        << "the stored tracks never reached the engine";
    const auto device = run ("test.audio.getState")["data"];
    ASSERT_TRUE (static_cast<bool> (device["enabled"])) << juce::JSON::toString (device);
    const double rate = static_cast<double> (device["sampleRate"]);

    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    run ("test.audio.clearCapture");
    // Two seconds: four beats, so eight routed notes.
    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return static_cast<double> (run ("test.audio.getState")["data"]["capturedSamples"]) >= 2.0 * rate; },
        20000));
    const auto heard = run ("test.audio.getState")["data"];
    const float peak = static_cast<float> (static_cast<double> (heard["peak"]));
    if (c.keysSound)
        EXPECT_GT (peak, 0.01f) << "the drum steps never reached the keys' synth";
    else
        EXPECT_LT (peak, 1.0e-4f) << "something sounded without a route to the keys";
}

INSTANTIATE_TEST_SUITE_P (
    Routes, RoutedDrumNotes,
    ::testing::Values (RouteCase{"ToTheKeysTrack", 2, "keys-k2", true}, RouteCase{"NoRoute", 0, "", false},
                       RouteCase{"ToAnUnknownTrack", 2, "keys-gone", false}, RouteCase{"ToItself", 2, "drm-q7", false}),
    [] (const ::testing::TestParamInfo<RouteCase>& info) { return std::string (info.param.name); });
} // namespace

namespace
{
// The same route rendered block by block on this thread (no sound card), so
// what each block carries can be read: the keys' slot comes before the drums'.
class RoutedDrumBlocks : public VirodadTest::ProjectWindowFixture
{
protected:
    static constexpr int block = 512;
    juce::AudioBuffer<float> out{2, block};
    juce::MidiBuffer midi;

    juce::String drumsTarget = "keys-w5"; // the uid the drums' MIDI output names

    void SetUp() override {}

    juce::String project() const
    {
        return R"({
  "version": 1, "projectTitle": "Routed blocks", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 640, "nextTrackId": 330,
  "tracks": [
    {"trackId": 208, "trackUid": "keys-w5", "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "contentIds": []},
    {"trackId": 31, "trackUid": "drm-n4", "index": 1, "type": 2, "name": "Beat",
     "beatsEngineState": {"numTracks": 1, "drumTracks": [{"name": "Kick", "midiNote": 50, "volume": 0.0}],
                          "midiOutTargetKind": 2, "midiOutTargetId": ")" +
               drumsTarget + R"(", "midiOutTargetName": "Keys",
                          "midiOutChannel": 1},
     "contentIds": [612]}],
  "contents": [{"id": 612, "trackIndex": 1, "type": 3, "name": "One", "startBeat": 0.0, "lengthBeats": 64.0,
                "lengthIsManual": true, "beatsNumSteps": 16, "beatsGridData": "1000000000000000"}]
})";
    }

    bool start()
    {
        if (!openWindow (project()))
            return false;
        if (!pumpMessagesUntil (
                [&]
                {
                    auto* keys = engine.getTrack (0);
                    auto* drums = engine.getTrack (1);
                    return keys != nullptr && keys->builtInInstrument != nullptr && drums != nullptr &&
                           drums->beatsEngine != nullptr;
                },
                5000))
            return false;
        engine.prepareToPlay (48000.0, block);
        click (shell->getToolbar().playPauseButton);
        return pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000);
    }

    float renderBlock()
    {
        out.clear();
        midi.clear();
        engine.processBlock (out, midi);
        return out.getMagnitude (0, block);
    }
};

TEST_F (RoutedDrumBlocks, TheStepSoundsInItsOwnBlockAndEndsWhenTheDrumsTrackGoes)
{
    ASSERT_TRUE (start());
    // The step at beat 0 plays the keys in the very first block.
    EXPECT_GT (renderBlock(), 1.0e-4f) << "the routed note reached the keys a block late";

    // The drums track is deleted while its 20 ms note still sounds: the keys let it go.
    const auto deleted = shell->executeControlCommand ("track.delete", juce::JSON::parse (R"({"trackIndex": 1})"));
    ASSERT_TRUE (static_cast<bool> (deleted["ok"])) << juce::JSON::toString (deleted);
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* t = engine.getTrack (1);
            return t == nullptr || t->beatsEngine == nullptr;
        },
        3000));
    float last = 0.0f;
    for (int i = 0; i < 400; ++i) // a little over four seconds
        last = renderBlock();
    EXPECT_LT (last, 1.0e-4f) << "the keys still hold the note the deleted drums track owed them";
}

// Drums whose MIDI output names their own track hear the note next block, as
// a note played to them (the drum view lights the pad of that note).
TEST_F (RoutedDrumBlocks, NotesTheDrumsSendThemselvesArriveNextBlockAsPlayedNotes)
{
    drumsTarget = "drm-n4";
    ASSERT_TRUE (start());
    auto* kit = dynamic_cast<KitBeatsEngine*> (engine.getTrack (1)->beatsEngine);
    ASSERT_NE (kit, nullptr);
    std::vector<std::pair<int, float>> heard;
    const auto drain = [&]
    {
        heard.clear();
        kit->drainMidiEvents ([&] (int note, float velocity) { heard.emplace_back (note, velocity); });
    };

    renderBlock();
    drain();
    EXPECT_TRUE (heard.empty()) << "the step's own note came back in the block that played it";
    renderBlock();
    drain();
    ASSERT_FALSE (heard.empty()) << "the note the drums sent themselves never arrived";
    EXPECT_EQ (heard.front().first, 50);
    EXPECT_GT (heard.front().second, 0.0f);
}
} // namespace

namespace
{
// The drums track becomes an instrument track in place: the keys' settings,
// saved as a track preset, loaded onto it while the note it owed the keys
// still sounds. The keys let that note go.
TEST_F (RoutedDrumBlocks, ADrumsTrackTurnedIntoAnInstrumentTrackEndsTheNotesItOwed)
{
    Virodad::TrackPresetManager::clearEntryCache();
    ASSERT_TRUE (start());
    EXPECT_GT (renderBlock(), 1.0e-4f) << "the routed note never reached the keys";

    const auto saved = shell->executeControlCommand (
        "track.preset.save", juce::JSON::parse (R"({"trackId": 208, "name": "Sub Keys", "category": "Keys"})"));
    ASSERT_TRUE (static_cast<bool> (saved["ok"])) << juce::JSON::toString (saved);
    auto* params = new juce::DynamicObject();
    params->setProperty ("trackId", 31);
    params->setProperty ("path", saved["data"]["path"]);
    const auto loaded = shell->executeControlCommand ("track.preset.load", juce::var (params));
    ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* t = engine.getTrack (1);
            return t != nullptr && t->beatsEngine == nullptr && t->builtInInstrument != nullptr;
        },
        3000))
        << "the drums track did not become an instrument track";
    EXPECT_EQ (shell->getStore().getState().tracks[1].type, VirodadStore::TrackState::Type::Instrument);

    float last = 0.0f;
    for (int i = 0; i < 400; ++i) // a little over four seconds
        last = renderBlock();
    EXPECT_LT (last, 1.0e-4f) << "the keys still hold the note the drums track owed them";
    Virodad::TrackPresetManager::clearEntryCache();
}
} // namespace
