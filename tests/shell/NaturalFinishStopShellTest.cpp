// The engine stopped at the song's end by itself while the store still says
// playing: the next state the window applies turns that into a stop at once,
// from a step posted while it applies, not only on the next transport tick.

#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

const juce::String project = R"({
  "version": 1, "projectTitle": "Finish", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 30,
  "tracks": [
    {"trackId": 23, "index": 0, "type": 0, "name": "Keys", "colorIndex": 1, "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}]
})";

class NaturalFinishStop : public VirodadTest::ProjectWindowFixture
{
protected:
    // Runs `depth` posted messages one after another; true when the store had
    // stopped by the last of them.
    bool stoppedWithinPostedSteps (int depth)
    {
        bool done = false, stopped = false;
        std::function<void (int)> step = [&] (int left)
        {
            if (left == 0)
            {
                stopped = ! shell->getStore().getState().transport.playing;
                done = true;
                return;
            }
            juce::MessageManager::callAsync ([&step, left] { step (left - 1); });
        };
        step (depth);
        pumpMessagesUntil ([&] { return done; }, 2000);
        return stopped;
    }
    void finishPlayingAndEdit (double bpm)
    {
        auto& store = shell->getStore();
        store.dispatch (VirodadStore::PlayAction{VirodadStore::makeActionUndoInfo ("Play", false, false)});
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 2000));
        // As the render does at the song's end.
        engine.playing.store (false);
        engine.stoppedAtEnd.store (true);
        store.dispatch (VirodadStore::SetBpmAction{bpm, VirodadStore::makeActionUndoInfo ("Set BPM", true, false)});
    }
};

TEST_F (NaturalFinishStop, TheStoreStopsFromAStepPostedByTheNextStateApplied)
{
    ASSERT_TRUE (openWindow (project));
    pumpMessages (10);
    auto& store = shell->getStore();
    // Twice: the first step lowers its flag again, so the second finish is followed as well.
    for (const double bpm : {110.0, 96.0})
    {
        SCOPED_TRACE (bpm);
        finishPlayingAndEdit (bpm);
        EXPECT_TRUE (stoppedWithinPostedSteps (4));
        EXPECT_FALSE (engine.playing.load());
        EXPECT_FALSE (store.getUndoLabels().contains ("Stop")) << "the stop makes no undo entry";
        pumpMessages (10);
    }
}

// The posted step only lines the store's flag up with the engine: it stops
// at the store's own return position (-1), whatever the engine's stop mode
// would have chosen.
TEST_F (NaturalFinishStop, ThePostedStopTakesTheStoresOwnReturnPosition)
{
    ASSERT_TRUE (openWindow (project));
    pumpMessages (10);
    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SetSongBoundsAction{2.0, -1.0, VirodadStore::makeActionUndoInfo ("Set song bounds", true, false)});
    engine.stopMode = HostAudioProcessor::stopStayWhereStopped;
    store.dispatch (VirodadStore::PlayAction{VirodadStore::makeActionUndoInfo ("Play", false, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 2000));
    // Six seconds in, the render reached the song's end.
    engine.positionSamples.store ((juce::int64) (6.0 * engine.getEngineSampleRate()));
    engine.playing.store (false);
    engine.stoppedAtEnd.store (true);
    store.dispatch (VirodadStore::SetBpmAction{104.0, VirodadStore::makeActionUndoInfo ("Set BPM", true, false)});
    ASSERT_TRUE (stoppedWithinPostedSteps (4));
    EXPECT_DOUBLE_EQ (store.getState().transport.positionBeats, 2.0);
}
} // namespace
