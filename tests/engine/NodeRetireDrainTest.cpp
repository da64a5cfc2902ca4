/*
 * Retires objects into the engine and checks when and on which thread they are freed. Three things
 * have to come together: a stamp taken from the completed-block counter at retirement, two more
 * completed blocks, and a drain that runs while messages are pumped. The tests move these
 * separately, with renderOnAudioThread advancing the counter and pumpMessages giving the drain
 * time to run, so each can show which condition is holding an object back. A probe writes its end
 * into a record that outlives it.
 */
#include "engine/EngineTestHelpers.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using VirodadTest::renderOnAudioThread;

// Records when and where it was freed.
struct RetiredNode
{
    // Kept outside the node because it is filled in by the node's destructor and read after the
    // node is gone.
    struct Record
    {
        bool destroyed = false;
        bool onMessageThread = false;
        uint64_t atBlock = 0;
    };

    RetiredNode (Record& r, const HostAudioProcessor& e) : record (r), engine (e) {}
    ~RetiredNode()
    {
        record.destroyed = true;
        // A destructor runs on whichever thread drops the last reference, so asking here tells
        // where the free really happened.
        record.onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        record.atBlock = engine.blocksCompleted.load();
    }

    Record& record;
    const HostAudioProcessor& engine;
};

// Longer than the drain's interval, so a drain has run in between.
constexpr int longerThanOneDrainMs = 350;

class NodeRetireDrain : public ::testing::Test
{
protected:
    std::unique_ptr<HostAudioProcessor> engine = std::make_unique<HostAudioProcessor>();
    RetiredNode::Record record;

    void SetUp() override { engine->prepareToPlay (48000.0, 256); }
    // The fixture keeps no reference of its own, so the engine's is the last one and letting go of
    // it destroys the probe.
    void retireProbe() { engine->retireNode (std::make_shared<RetiredNode> (record, *engine)); }
};

TEST_F (NodeRetireDrain, NodeIsFreedOnTheMessageThreadOnlyAfterTwoCompletedBlocks)
{
    // Starting from a counter above zero shows that age is measured from the stamp: 3 + 2 makes
    // block 5 the earliest at which the probe may go.
    renderOnAudioThread (*engine, 3);
    retireProbe(); // stamped 3

    pumpMessages (longerThanOneDrainMs);
    EXPECT_FALSE (record.destroyed) << "no blocks rendered: the drain keeps waiting";

    // The counter is now 4, one past the stamp, so the drains that run meanwhile must leave the
    // probe alone.
    renderOnAudioThread (*engine, 1);
    pumpMessages (longerThanOneDrainMs);
    EXPECT_FALSE (record.destroyed) << "one block is not enough";

    renderOnAudioThread (*engine, 1);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return record.destroyed; }));
    EXPECT_TRUE (record.onMessageThread);
    EXPECT_GE (record.atBlock, 5u);
}

// With no device no block completes and nothing can expire: the drain still
// looks every 100 ms while something waits, and the first blocks free the node.
TEST_F (NodeRetireDrain, AStandingCounterKeepsTheDrainLookingEvery100msAndBlocksStillFreeTheNode)
{
    renderOnAudioThread (*engine, 3);
    retireProbe(); // stamped 3
    // Earlier drains are subtracted, so the count covers the waiting period alone.
    const int before = engine->getNodeRetireDrainRunCount();

    // 3000 ms at one drain per 100 ms is about 30 runs. The lower bound of 20 leaves room for late
    // timers, and the upper bound of 31 allows one extra at the edge of the window.
    pumpMessages (3000);
    const int runs = engine->getNodeRetireDrainRunCount() - before;
    EXPECT_FALSE (record.destroyed);
    EXPECT_GE (runs, 20) << "a drain every 100 ms while something waits";
    EXPECT_LE (runs, 31) << "one drain per 100 ms, not more";

    // Nothing is retired or armed again here, so the free depends on the drain having kept itself
    // going through the long wait.
    renderOnAudioThread (*engine, 2);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return record.destroyed; }, 1000))
        << "freed by the next drain once blocks run again";
    EXPECT_TRUE (record.onMessageThread);
    EXPECT_GE (record.atBlock, 5u);
}

TEST_F (NodeRetireDrain, ReplacedTrackPayloadsAreDrainedTooOnceArmed)
{
    auto* track = engine->getTrack (12);
    track->publishEffectChain();
    // The second publish replaces the payload of the first, which guarantees a retired one
    // whatever the track held at the start.
    track->publishEffectChain();
    ASSERT_TRUE (track->hasRetiredPayloads());

    engine->armNodeRetireDrain(); // as the sync does after every state change
    renderOnAudioThread (*engine, 2);
    EXPECT_TRUE (pumpMessagesUntil ([track] { return !track->hasRetiredPayloads(); }));
}

TEST_F (NodeRetireDrain, ArmingFromAnotherThreadIsPostedToTheMessageThread)
{
    auto* track = engine->getTrack (0);
    track->publishEffectChain();
    track->publishEffectChain();
    // The blocks are completed before arming, so the payloads are already old enough and the drain
    // itself is all that is still needed.
    renderOnAudioThread (*engine, 2);

    std::thread loader ([this] { engine->armNodeRetireDrain(); });
    loader.join();
    // The loader has finished, but this thread has not pumped since. Payloads gone at this point
    // would mean that the arming thread had freed them itself.
    EXPECT_TRUE (track->hasRetiredPayloads());
    EXPECT_TRUE (pumpMessagesUntil ([track] { return !track->hasRetiredPayloads(); }));
}

TEST_F (NodeRetireDrain, SuspensionHoldsTheDrainAndClearingItDrainsAgain)
{
    // Set before the probe is retired, so the drain which that retirement asks for already falls
    // under the suspension.
    engine->setNodeRetireDrainSuspended (true);
    retireProbe();
    // With two blocks completed the probe is old enough, which leaves the suspension as the reason
    // it survives.
    renderOnAudioThread (*engine, 2);

    pumpMessages (longerThanOneDrainMs);
    EXPECT_FALSE (record.destroyed);

    // No new retirement or arming follows: lifting the suspension has to start the drain again by
    // itself.
    engine->setNodeRetireDrainSuspended (false);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return record.destroyed; }));
}

// A project load on its own thread publishes into the same retired lists: no drain
// trims them while it runs, and its end drains them.
TEST_F (NodeRetireDrain, AProjectLoadHoldsTheDrainAndItsEndDrainsAgain)
{
    auto* track = engine->getTrack (0);
    track->publishEffectChain();
    track->publishEffectChain();
    renderOnAudioThread (*engine, 2); // old enough to be freed
    engine->setProjectLoadInProgress (true);
    engine->armNodeRetireDrain();
    pumpMessages (longerThanOneDrainMs);
    EXPECT_TRUE (track->hasRetiredPayloads()) << "nothing trimmed while the load runs";

    // The load is ended from a second thread, so the restart must also work when it is not
    // requested on the message thread.
    std::thread loader ([this] { engine->setProjectLoadInProgress (false); });
    loader.join();
    EXPECT_TRUE (pumpMessagesUntil ([track] { return !track->hasRetiredPayloads(); }));
}

TEST_F (NodeRetireDrain, ADrainDueAfterTheEngineIsGoneDoesNothing)
{
    retireProbe(); // arms a drain
    // No block has completed since the retirement, so the age rule would still hold the probe. The
    // engine's destruction frees it regardless.
    engine.reset();
    EXPECT_TRUE (record.destroyed) << "the engine frees what it still holds";
    // There is no value to check afterwards: the test passes if the pending callback runs without
    // touching the destroyed engine.
    pumpMessages (longerThanOneDrainMs); // the timer fires into a dead token
}

// A master-chain slot is stamped and freed by the engine's drain like any
// retired node; the probe is the deleter of its published modulation table.
TEST_F (NodeRetireDrain, RemovedMasterSlotIsFreedByTheDrainTwoBlocksLater)
{
    // The slot has no destructor that could report to the record, so something it owns does so
    // instead: when the slot dies, its table goes too and the deleter runs.
    auto slot = std::make_unique<EffectSlot>();
    slot->modulators.targets.publish (
        std::shared_ptr<ModulatorEngine::TargetTable> (new ModulatorEngine::TargetTable,
                                                       [this] (ModulatorEngine::TargetTable* table)
                                                       {
                                                           record.destroyed = true;
                                                           record.onMessageThread =
                                                               juce::MessageManager::existsAndIsCurrentThread();
                                                           record.atBlock = engine->blocksCompleted.load();
                                                           delete table;
                                                       }),
        {});

    renderOnAudioThread (*engine, 4);
    // The slot is taken by reference and left null, so the caller cannot go on using what it has
    // given away.
    engine->retireEffectSlot (slot);
    EXPECT_EQ (slot, nullptr);
    EXPECT_FALSE (record.destroyed) << "never freed in place";

    pumpMessages (longerThanOneDrainMs);
    EXPECT_FALSE (record.destroyed);

    // The stamp was 4, so blocks 5 and 6 make the slot old enough, and the deleter must see a
    // counter of at least 6.
    renderOnAudioThread (*engine, 2);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return record.destroyed; }));
    EXPECT_TRUE (record.onMessageThread);
    EXPECT_GE (record.atBlock, 6u);
}

TEST (TrackRetire, RemovedEffectSlotGoesToTheSinkAndStaysAlive)
{
    Track track;
    std::shared_ptr<void> retired;
    // A lone track has no engine behind it, so this sink stands where the engine's retired list
    // would be. A shared_ptr<void> still destroys the slot with its proper type.
    track.retireSink = [&retired] (std::shared_ptr<void> node) { retired = std::move (node); };

    auto slot = std::make_unique<EffectSlot>();
    slot->serial = 42;
    auto* raw = slot.get();
    track.retireEffectSlot (slot);

    EXPECT_EQ (slot, nullptr);
    ASSERT_NE (retired, nullptr);
    // Reading through the raw pointer is valid because the sink's reference keeps the slot alive.
    // The test's own unique_ptr is already empty.
    EXPECT_EQ (raw->serial, 42) << "still alive while the bin holds it";
}
} // namespace
