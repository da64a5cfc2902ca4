/*
 * Tests TrackCommandBlock, which carries track commands from a producer to a consumer. enqueue
 * puts a command into a ring while there is room; after that it goes to a slot claimed for its
 * kind and target, where a newer value replaces the older one. drain applies the ring in order and
 * then the pending slots. The fixture collects what a drain applies, and the last test runs
 * producer and consumer on two threads.
 */
#include "engine/TrackCommandBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using namespace Virodad;

class TrackCommandBlockTest : public ::testing::Test
{
protected:
    TrackCommandBlock queue;
    std::vector<TrackCommand> applied;

    void drain()
    {
        queue.drain ([this] (const TrackCommand& c) { applied.push_back (c); });
    }

    // Fills an empty ring with volumes 0, 1, 2 and so on, so that the order can be checked after a
    // drain. The next command then has to take a slot. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    void fillRing (uint64_t trackId)
    {
        for (uint64_t i = 0; i < TrackCommandBlock::ringSize; ++i)
            ASSERT_TRUE (queue.enqueue (SetTrackVolume{trackId, (float)i}));
    }

    // std::get throws if the command is of another kind, so this checks the kind as well.
    static float volumeOf (const TrackCommand& c) { return std::get<SetTrackVolume> (c).volume; }
};

TEST_F (TrackCommandBlockTest, RingEntriesAreAppliedInOrderOncePerDrain)
{
    queue.enqueue (SetTrackVolume{5, 0.25f});
    queue.enqueue (SetTrackPan{5, -0.5f});
    queue.enqueue (SetTrackVolume{5, 0.75f});
    drain();

    ASSERT_EQ (applied.size(), 3u);
    EXPECT_FLOAT_EQ (volumeOf (applied[0]), 0.25f);
    EXPECT_FLOAT_EQ (std::get<SetTrackPan> (applied[1]).pan, -0.5f);
    EXPECT_FLOAT_EQ (volumeOf (applied[2]), 0.75f);
    EXPECT_EQ (queue.drainCount(), 1u);

    drain();
    EXPECT_EQ (applied.size(), 3u) << "a drained entry is not applied again";
    EXPECT_EQ (queue.drainCount(), 2u);
}

TEST_F (TrackCommandBlockTest, OverflowGoesToOneSlotPerKindAndTargetWhereTheNewestWins)
{
    fillRing (5);
    EXPECT_EQ (queue.slotWriteCount(), 0u) << "the ring takes commands while it has room";
    ASSERT_TRUE (queue.enqueue (SetTrackVolume{5, 100.0f}));
    EXPECT_EQ (queue.claimedSlotCount(), 1u);
    ASSERT_TRUE (queue.enqueue (SetTrackVolume{5, 200.0f}));
    EXPECT_EQ (queue.claimedSlotCount(), 1u) << "same kind and target overwrites its slot";
    EXPECT_EQ (queue.slotWriteCount(), 2u) << "an overwrite is a slot write too";
    ASSERT_TRUE (queue.enqueue (SetTrackVolume{6, 300.0f}));
    EXPECT_EQ (queue.claimedSlotCount(), 2u) << "another target takes its own slot";

    drain();

    // Three commands overflowed but only two come out of the slots, because 200 replaced 100 for
    // track 5. That replacement is not counted as a drop.
    ASSERT_EQ (applied.size(), TrackCommandBlock::ringSize + 2);
    for (uint64_t i = 0; i < TrackCommandBlock::ringSize; ++i)
        ASSERT_FLOAT_EQ (volumeOf (applied[i]), (float)i);
    EXPECT_FLOAT_EQ (volumeOf (applied[TrackCommandBlock::ringSize]), 200.0f) << "slot values come after the ring";
    EXPECT_FLOAT_EQ (volumeOf (applied[TrackCommandBlock::ringSize + 1]), 300.0f);
    EXPECT_EQ (queue.droppedCount(), 0u);
}

TEST_F (TrackCommandBlockTest, EffectSlotCommandsTargetTheSlotIdToo)
{
    fillRing (5);
    queue.enqueue (SetEffectSlotMix{5, 11, 0.1f});
    queue.enqueue (SetEffectSlotMix{5, 12, 0.2f});
    // Rewrites the slot claimed by the first command for effect slot 11 instead of adding one. It
    // keeps its place, so the drain gives 0.3 and then 0.2.
    queue.enqueue (SetEffectSlotMix{5, 11, 0.3f});
    EXPECT_EQ (queue.claimedSlotCount(), 2u);

    drain();
    ASSERT_EQ (applied.size(), TrackCommandBlock::ringSize + 2);
    EXPECT_FLOAT_EQ (std::get<SetEffectSlotMix> (applied[TrackCommandBlock::ringSize]).mix, 0.3f);
    EXPECT_FLOAT_EQ (std::get<SetEffectSlotMix> (applied[TrackCommandBlock::ringSize + 1]).mix, 0.2f);
}

TEST_F (TrackCommandBlockTest, AClaimedSlotKeepsItsKindEvenWhenTheRingHasRoomAgain)
{
    fillRing (5);
    queue.enqueue (SetTrackPan{5, 0.1f}); // claims a slot
    drain();
    applied.clear();

    // Were the pan to go into the ring, it would be applied before the volume.
    queue.enqueue (SetTrackPan{5, 0.9f});
    // Track 7 has no slot for its volume and the ring is empty, so this goes into the ring. It is
    // enqueued second and applied first.
    queue.enqueue (SetTrackVolume{7, 0.5f});
    drain();

    ASSERT_EQ (applied.size(), 2u);
    EXPECT_FLOAT_EQ (volumeOf (applied[0]), 0.5f);
    EXPECT_FLOAT_EQ (std::get<SetTrackPan> (applied[1]).pan, 0.9f);
}

TEST_F (TrackCommandBlockTest, ASlotIsReleasedOnlyAfterTwoIdleSearchesWithADrainBetween)
{
    fillRing (5);
    queue.enqueue (SetTrackPan{5, 0.1f});
    drain(); // the slot is no longer pending

    // The ring has room after the drain, yet enqueue still searches the slots for one of this kind
    // and target. That search is what ages the idle pan slot; the volume itself goes into the
    // ring.
    queue.enqueue (SetTrackVolume{9, 1.0f}); // first search: marked idle
    queue.enqueue (SetTrackVolume{9, 1.0f}); // no drain since: kept
    EXPECT_EQ (queue.claimedSlotCount(), 1u);

    drain();
    queue.enqueue (SetTrackVolume{9, 1.0f}); // idle again after a drain: released
    EXPECT_EQ (queue.claimedSlotCount(), 0u);
}

TEST_F (TrackCommandBlockTest, WithRingAndAllSlotsTakenACommandIsDroppedAndCounted)
{
    fillRing (5);
    // A different track for each command, so that none can share a slot and each claims one.
    for (int i = 0; i < TrackCommandBlock::slotCount; ++i)
        ASSERT_TRUE (queue.enqueue (SetTrackVolume{(uint64_t)(1000 + i), 1.0f}));
    EXPECT_EQ (queue.claimedSlotCount(), (uint64_t)TrackCommandBlock::slotCount);

    EXPECT_FALSE (queue.enqueue (SetTrackVolume{99999, 1.0f}));
    EXPECT_EQ (queue.droppedCount(), 1u);
    EXPECT_TRUE (queue.enqueue (SetTrackVolume{1000, 2.0f})) << "an existing slot still takes its own kind";
    EXPECT_EQ (queue.droppedCount(), 1u);
}

// One producer overwrites a slot as fast as it can while a consumer drains:
// every applied command must be whole and no older than the one before it.
TEST_F (TrackCommandBlockTest, ConcurrentSlotWritesAreNeverTornOrReordered)
{
    fillRing (5);
    // Claims the slot before the threads start. As a claimed slot keeps its kind, the producer's
    // writes below go to this slot even after the ring has been emptied.
    queue.enqueue (SetTrackSurroundPan{5, 0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_EQ (queue.claimedSlotCount(), 1u);

    constexpr int writes = 200000;
    std::atomic<bool> producerDone{false};
    std::atomic<int> torn{0}, backwards{0};
    // A plain float is enough: only the consumer thread touches it until join, and the test reads
    // it after that.
    float lastSeen = -1.0f;

    auto consume = [&] (const TrackCommand& c)
    {
        const auto* s = std::get_if<SetTrackSurroundPan> (&c);
        if (s == nullptr)
            return;
        // The producer puts the same number into these four fields, so a command mixed from two
        // writes shows up as unequal values.
        if (s->azimuthDegrees != s->elevationDegrees || s->azimuthDegrees != s->widthDegrees ||
            s->azimuthDegrees != s->lfeSend)
            ++torn;
        // Values may be skipped, since a newer write replaces an unread one, but they must not go
        // down.
        if (s->azimuthDegrees < lastSeen)
            ++backwards;
        lastSeen = s->azimuthDegrees;
    };

    std::thread consumer (
        [&]
        {
            while (!producerDone.load())
                queue.drain (consume);
            // The loop's last drain may have begun before the final write. The flag is set after
            // that write, so this drain is sure to come after it and picks up the newest value.
            queue.drain (consume);
        });

    for (int i = 1; i <= writes; ++i)
    {
        // Whole numbers up to 200000 are exact in a float, so the comparisons need no tolerance.
        const auto v = (float)i;
        queue.enqueue (SetTrackSurroundPan{5, v, v, v, v});
    }
    producerDone = true;
    consumer.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (backwards.load(), 0);
    EXPECT_FLOAT_EQ (lastSeen, (float)writes) << "the newest value is applied in the end";
}
} // namespace
