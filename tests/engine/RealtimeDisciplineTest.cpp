/*
 * Runs the engine's audio block and its state snapshot reader under an armed RealtimeChecker and
 * expects nothing forbidden to be counted. The fixture prepares the engine, publishes one master
 * effect and runs a few blocks first, so that only steady-state work is measured. Commands are
 * queued before arming, and results are checked after the counts have been copied.
 */
#include "engine/EngineTestHelpers.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad;
using VirodadTest::LockHolder;
using VirodadTest::describe;
using VirodadTest::RealtimeChecker;
using VirodadTest::RealtimeCounts;

class RealtimeDiscipline : public ::testing::Test
{
protected:
    static constexpr int blockSize = 512;
    HostAudioProcessor engine;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;

    void SetUp() override
    {
        engine.prepareToPlay (48000.0, blockSize);
        // Reserves room up front so that the buffer need not grow during an armed block.
        midi.ensureSize (4096);

        auto* slot = new EffectSlot();
        // The mix command below addresses the slot by this number.
        slot->serial = 5;
        engine.masterEffectSlots.add (slot);
        engine.publishMasterEffectChain();

        // Warm-up: whatever happens once per process is over.
        for (int i = 0; i < 4; ++i)
            engine.processBlock (buffer, midi);
    }

    void queueCommandsIncludingOverflow()
    {
        const auto id = engine.getTrack (3)->engineId;
        // Fills the whole ring with pan commands, so the three commands after the loop no longer
        // fit and must take the overflow path.
        for (uint64_t i = 0; i < TrackCommandBlock::ringSize; ++i)
            enqueueTrackCommand (engine, SetTrackPan{id, 0.0f});
        enqueueTrackCommand (engine, SetTrackVolume{id, 0.5f});
        enqueueTrackCommand (engine, SetTrackMonitor{id, true});
        enqueueTrackCommand (engine, SetEffectSlotMix{HostAudioProcessor::masterTrackId, 5, 0.5f});
    }
};

TEST_F (RealtimeDiscipline, SteadyStateBlocksNeitherAllocateNorFreeNorLock)
{
    queueCommandsIncludingOverflow();
    // Proves that the overflow path was really used; otherwise the test would pass without
    // covering it.
    ASSERT_GT (engine.trackCommands.claimedSlotCount(), 0u);

    RealtimeCounts counts;
    {
        RealtimeChecker armed;
        for (int i = 0; i < 64; ++i)
            engine.processBlock (buffer, midi);
        counts = armed.counts();
    }

    EXPECT_TRUE (counts.clean()) << describe (counts);
    EXPECT_FLOAT_EQ (engine.getTrack (3)->volume, 0.5f) << "the commands were drained in the armed blocks";
    EXPECT_FLOAT_EQ (engine.masterEffectSlots[0]->mix, 0.5f);
}

TEST_F (RealtimeDiscipline, BusyEngineBlockNeitherAllocatesNorWaits)
{
    // Held for the rest of the test, so the block has to cope with a busy engine lock instead of
    // waiting for it.
    LockHolder projectLoad (engine.getEngineLock());

    RealtimeCounts counts;
    {
        RealtimeChecker armed;
        engine.processBlock (buffer, midi);
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << describe (counts);
}

TEST_F (RealtimeDiscipline, StateSnapshotReaderNeitherAllocatesNorLocks)
{
    RealtimeCounts counts;
    {
        RealtimeChecker armed;
        const auto snapshot = engine.readStateSnapshot();
        // Copied before the next check, because reporting a failure may itself allocate.
        counts = armed.counts();
        EXPECT_EQ (snapshot.beatsPerBar, 4);
    }
    EXPECT_TRUE (counts.clean()) << describe (counts);
}
} // namespace
