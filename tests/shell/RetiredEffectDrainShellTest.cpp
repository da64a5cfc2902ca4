// An effect removed in the running window with no audio device: the engine
// keeps its processor (a render may still hold it), looks again every 100 ms
// while it waits, and frees it once blocks run again.

#include "shell/ProjectWindowFixture.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids unlike the program's own; the delay sits on engine slot 1.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Leftovers", "global": {"bpm": 97.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 900,
  "tracks": [
    {"trackId": 812, "index": 0, "type": 1, "name": "Keys", "contentIds": []},
    {"trackId": 33, "index": 1, "type": 1, "name": "Echoes", "contentIds": [],
     "effects": [{"uid": "c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3", "name": "Tail", "isInternal": true,
                  "internalPluginId": "delay", "mixLevel": 0.7}]}],
  "contents": []
})";

class RetiredEffectDrain : public VirodadTest::ProjectWindowFixture
{
protected:
    // The processor of the engine's first effect on slot 1, once the sync built it.
    std::shared_ptr<std::atomic<bool>> liveDelay()
    {
        std::shared_ptr<std::atomic<bool>> alive;
        pumpMessagesUntil ([&]
                           {
                               auto* track = engine.getTrack (1);
                               if (track == nullptr || track->effectSlots.size() != 1
                                   || track->effectSlots[0]->builtInProcessor == nullptr)
                                   return false;
                               alive = track->effectSlots[0]->builtInProcessor->aliveToken;
                               return alive != nullptr;
                           },
                           5000);
        return alive;
    }

    // Blocks as the audio device would render them, on a thread of its own.
    void renderBlocks (int blocks)
    {
        std::thread audio ([&]
                           {
                               juce::AudioBuffer<float> buffer (2, 128);
                               juce::MidiBuffer midi;
                               for (int i = 0; i < blocks; ++i)
                                   engine.processBlock (buffer, midi);
                           });
        audio.join();
    }
};

TEST_F (RetiredEffectDrain, WithoutBlocksTheDrainLooksEvery100msAndTheFirstBlocksFreeTheProcessor)
{
    ASSERT_TRUE (openWindow (project));
    if (engine.getSampleRate() <= 0.0)
        engine.prepareToPlay (48000.0, 128);
    const auto alive = liveDelay();
    ASSERT_NE (alive, nullptr);

    shell->getStore().dispatch (VirodadStore::RemoveEffectAction{
        1, 0, VirodadStore::makeActionUndoInfo ("Remove effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.isEmpty(); }, 5000));
    const int drainsBefore = engine.getNodeRetireDrainRunCount();

    pumpMessages (3000);
    EXPECT_TRUE (alive->load()) << "no block completed: the processor may still be in use";
    // 3 s of waiting at one drain per 100 ms, give or take the message loop's timing.
    const int runs = engine.getNodeRetireDrainRunCount() - drainsBefore;
    EXPECT_GE (runs, 20) << "a drain every 100 ms while something waits";
    EXPECT_LE (runs, 31) << "one drain per 100 ms, not more";

    renderBlocks (3);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !alive->load(); }, 2500)) << "freed once blocks ran";
}
} // namespace
