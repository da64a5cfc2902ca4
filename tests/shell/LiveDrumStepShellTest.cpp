// A drum note played into a beats track while the song runs writes the step
// under the playhead: into the engine's own clip at once, so the next pass
// plays it, and into the project as one undoable "Toggle drum step".

#include "engine/Track.h"
#include "shell/ops/PlaySource.h"
#include "engine/beats/KitBeatsEngine.h"
#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellMaker.h"
#include "store/StateStore.h"
#include "store/actions/ClipActions.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"
#include "sync/SyncTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::pumpMessages;

// Track 2 is the drums track; its second clip (4 beats at beat 8)
// is the one under the playhead, the first lies before it.
class LiveDrumStep : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    juce::int64 earlyId = 0, clipId = 0;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        shell = VirodadTest::makeShell (engine, devices, false);
        shell->setSize (1200, 800);
        auto state = VirodadStore::makeDefaultAppState (3);
        state.tracks[2].type = VirodadStore::TrackState::Type::Drums;
        store().replaceState (state, true);
        for (auto [start, id] : {std::pair<double, juce::int64*> {0.0, &earlyId}, {8.0, &clipId}})
        {
            VirodadStore::CreateContentAction create;
            create.trackIndex = 2;
            create.type = 3;
            create.startBeat = start;
            create.lengthBeats = 4.0;
            create.name = "Beat";
            create.contentId = *id = store().nextEntityId() + 37;
            store().dispatch (create);
        }
        SyncTest::drainCommands (engine);
        store().replaceState (store().getState(), true); // no history to start from
        pumpMessages (20);
    }
    void TearDown() override
    {
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }
    VirodadStore::StateStore& store() { return shell->getStore(); }
    TrackContent* engineClip (juce::int64 id)
    {
        for (auto* c : engine.getTrack (2)->contents)
            if (c->uniqueId == id)
                return c;
        return nullptr;
    }
};

TEST_F (LiveDrumStep, ANotePlayedWhilePlayingSetsTheEngineStepAtOnceAndOneUndoStep)
{
    auto* kit = dynamic_cast<KitBeatsEngine*> (engine.getTrack (2)->beatsEngine);
    ASSERT_NE (kit, nullptr);
    ASSERT_GT (kit->getNumRows(), 0);
    const int row = kit->getNumRows() - 1;
    kit->setRowMidiNote (row, 41); // as the row's note picker sets it
    const int note = kit->getRowInfo (row).midiNote;
    auto* clip = engineClip (clipId);
    ASSERT_NE (clip, nullptr);
    ASSERT_NE (engineClip (earlyId), nullptr);
    ASSERT_GT (clip->beatsStepData->numSteps, 6);
    const int step = 6; // beat 9.6 is 1.6 beats into the clip
    ASSERT_FALSE (clip->beatsStepData->steps[row][step]);

    const auto run = [this] (const char* method, const char* params) {
        return static_cast<bool> (shell->executeControlCommand (method, juce::JSON::parse (params))["ok"]);
    };
    engine.prepareToPlay (44100.0, 256);
    ASSERT_TRUE (run ("transport.setPosition", R"({"positionBeats": 9.6})"));
    ASSERT_TRUE (run ("transport.setPlaying", R"({"value": true})"));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    const auto labelsBefore = store().getUndoLabels();
    ASSERT_NEAR (engine.getTempoMap().secondsToBeat ((double) engine.positionSamples.load() / 44100.0), 9.6, 1.0e-3);

    const auto reply = shell->executeControlCommand (
        "midi.noteOn", juce::JSON::parse (R"({"trackIndex": 2, "note": )" + juce::String (note) + R"(, "velocity": 100})"));
    EXPECT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    // Same turn of the message thread: the engine's clip already holds it.
    EXPECT_TRUE (clip->beatsStepData->steps[row][step]);
    EXPECT_NEAR (clip->beatsStepData->velocity[row][step], 100.0f / 127.0f, 1.0e-3f);
    EXPECT_FALSE (engineClip (earlyId)->beatsStepData->steps[row][step]) << "only the clip under the playhead";
    auto labels = store().getUndoLabels();
    ASSERT_EQ (labels.size(), labelsBefore.size() + 1) << labels.joinIntoString (";");
    EXPECT_TRUE (labels.contains ("Toggle drum step")) << labels.joinIntoString (";");
    EXPECT_FALSE (labelsBefore.contains ("Toggle drum step"));
}
} // namespace

namespace
{
// While one beats clip plays on its own, the engine counts its seconds from the
// clip's start: a note lands on the step of that clip time, not of the song.
TEST_F (LiveDrumStep, ANotePlayedWhileAClipPlaysOnItsOwnTakesTheStepOfTheClipsTime)
{
    store().dispatch (VirodadStore::DeleteContentAction{earlyId, VirodadStore::makeActionUndoInfo ("Delete clip", true, false)});
    SyncTest::drainCommands (engine);
    pumpMessages (20);
    ASSERT_EQ (engineClip (earlyId), nullptr);
    auto* kit = dynamic_cast<KitBeatsEngine*> (engine.getTrack (2)->beatsEngine);
    ASSERT_NE (kit, nullptr);
    ASSERT_GT (kit->getNumRows(), 0);
    const int row = 0;
    kit->setRowMidiNote (row, 38); // as the row's note picker sets it
    const int note = kit->getRowInfo (row).midiNote;
    auto* clip = engineClip (clipId);
    ASSERT_NE (clip, nullptr);
    const int step = 6; // 1.6 beats into the clip
    ASSERT_FALSE (clip->beatsStepData->steps[row][step]);

    engine.prepareToPlay (44100.0, 256);
    shell->startPlayback (Virodad::PlaySource::beatsClip, clipId);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    ASSERT_EQ (engine.loopState.kind.load(), LoopStateManager::trackPreview);
    const double tempo = engine.readStateSnapshot().tempo;
    ASSERT_GT (tempo, 1.0);
    engine.positionSamples.store ((juce::int64) std::llround (1.6 * 60.0 / tempo * 44100.0));

    const auto labelsBefore = store().getUndoLabels();
    const auto reply = shell->executeControlCommand (
        "midi.noteOn", juce::JSON::parse (R"({"trackIndex": 2, "note": )" + juce::String (note) + R"(, "velocity": 127})"));
    EXPECT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_TRUE (clip->beatsStepData->steps[row][step]);
    EXPECT_NEAR (clip->beatsStepData->velocity[row][step], 1.0f, 1.0e-6f);
    EXPECT_EQ (store().getUndoLabels().size(), labelsBefore.size() + 1);
}
} // namespace
