/*
 * Checks when a replaced object is freed while a render may still be reading it. PublishedPayload
 * hands out a current payload and keeps replaced ones in a retired list; NodeRetireBin does the
 * same for nodes given to it. Both stamp an object with the completed block count and free it once
 * that count is two higher. The tests move the count by hand and watch Probe's destructor.
 */
#include "realtime/PublishedPayload.h"
#include "realtime/NodeRetireBin.h"

#include <gtest/gtest.h>

namespace
{
// Counts its own destruction, so a test sees exactly when a payload is freed.
struct Probe
{
    explicit Probe (int& destroyedCount) : destroyed (destroyedCount) {}
    ~Probe() { ++destroyed; }
    // A reference, so the counter has to outlive every Probe that points to it.
    int& destroyed;
};

class PublishedPayloadTest : public ::testing::Test
{
protected:
    uint64_t blocks = 0;
    // Reads blocks on each call, so assigning to blocks is all a test does to let time pass.
    std::function<uint64_t()> provider = [this] { return blocks; };
    // Declared before slot: members are destroyed in reverse order, so payloads freed along with
    // slot still find a live counter.
    int destroyed = 0;
    PublishedPayload<Probe> slot;

    std::shared_ptr<const Probe> makeProbe() { return std::make_shared<const Probe> (destroyed); }
};

TEST_F (PublishedPayloadTest, FirstPublicationRetiresNothingAndBecomesVisible)
{
    EXPECT_EQ (slot.readForAudio(), nullptr);

    auto probe = makeProbe();
    // The raw address is kept because probe is empty after the move.
    const auto* raw = probe.get();
    slot.publish (std::move (probe), provider);

    EXPECT_EQ (slot.readForAudio(), raw);
    EXPECT_EQ (slot.readForMessageThread().get(), raw);
    EXPECT_FALSE (slot.hasRetired());
}

TEST_F (PublishedPayloadTest, ReplacedPayloadLivesUntilTheCountHasMovedOnByTwo)
{
    blocks = 10;
    slot.publish (makeProbe(), provider);
    slot.publish (makeProbe(), provider); // the first is retired at 10

    blocks = 11;
    // One block on, 11 - 10 = 1, so it must wait; true means something is still retired. At 12 the
    // difference is 2, it is freed, and the result turns false.
    EXPECT_TRUE (slot.drainExpired (provider));
    EXPECT_EQ (destroyed, 0) << "a render that started at block 10 may still read it";

    blocks = 12;
    EXPECT_FALSE (slot.drainExpired (provider));
    EXPECT_EQ (destroyed, 1);
    EXPECT_NE (slot.readForAudio(), nullptr) << "the current payload stays";
}

// The first payload is stamped 3. The publish at 5 stamps the second with 5 and frees the first,
// since 5 - 3 = 2, so no separate drain is needed.
TEST_F (PublishedPayloadTest, PublishAlsoFreesExpiredPayloadsButKeepsTheOneItJustReplaced)
{
    blocks = 3;
    slot.publish (makeProbe(), provider);
    slot.publish (makeProbe(), provider);
    blocks = 5;
    slot.publish (makeProbe(), provider);

    EXPECT_EQ (destroyed, 1);
    ASSERT_EQ (slot.retired.size(), 1u);
    EXPECT_EQ (slot.retired.front().retiredAtBlock, 5u);
}

TEST_F (PublishedPayloadTest, SeveralReplacementsInOneBlockAllWaitForTheSameTwoBlocks)
{
    blocks = 7;
    // Four publications replace three payloads, all stamped 7; the fourth is current, hence three
    // freed at block 9 and not four.
    for (int i = 0; i < 4; ++i)
        slot.publish (makeProbe(), provider);

    blocks = 8;
    slot.drainExpired (provider);
    EXPECT_EQ (destroyed, 0);

    blocks = 9;
    slot.drainExpired (provider);
    EXPECT_EQ (destroyed, 3);
}

TEST_F (PublishedPayloadTest, WithoutProviderOnlyTheEightNewestReplacedPayloadsAreKept)
{
    const std::function<uint64_t()> none;
    // Eleven publications replace ten payloads; eight are kept and the two oldest freed. The cap
    // bounds the list when no block count can tell which have expired.
    for (int i = 0; i < 11; ++i)
        slot.publish (makeProbe(), none);

    EXPECT_EQ (slot.retired.size(), 8u);
    EXPECT_EQ (destroyed, 2);
    EXPECT_TRUE (slot.drainExpired (none)) << "nothing can be dated, so nothing more is freed";
    EXPECT_EQ (destroyed, 2);
}

TEST_F (PublishedPayloadTest, PublishingNullLeavesReadersWithoutPayload)
{
    slot.publish (makeProbe(), provider);
    slot.publish (nullptr, provider);

    EXPECT_EQ (slot.readForAudio(), nullptr);
    EXPECT_EQ (slot.retired.size(), 1u);

    // The current payload is already null here, so there is nothing to retire and the list keeps
    // its single entry.
    slot.publish (nullptr, provider);
    EXPECT_EQ (slot.retired.size(), 1u) << "a null payload is not retired";
}

TEST_F (PublishedPayloadTest, MessageThreadCopyKeepsARetiredPayloadAlive)
{
    slot.publish (makeProbe(), provider);
    // Draining drops only the slot's own reference. The copy held here is then the last one, so
    // the payload dies at reset() and not in the drain.
    auto held = slot.readForMessageThread();
    slot.publish (makeProbe(), provider);

    blocks = 100;
    slot.drainExpired (provider);
    EXPECT_EQ (destroyed, 0);
    held.reset();
    EXPECT_EQ (destroyed, 1);
}

//==============================================================================
TEST (NodeRetireBin, NullNodeChangesNothing)
{
    NodeRetireBin bin;
    bin.blocksCompletedProvider = [] { return uint64_t{0}; };
    bin.retire (nullptr);
    EXPECT_TRUE (bin.isEmpty());
}

// Without a block count there is no stamp to wait for, so retire frees the node at once and the
// bin stays empty.
TEST (NodeRetireBin, WithoutProviderTheNodeIsFreedDuringTheCall)
{
    int destroyed = 0;
    NodeRetireBin bin;
    bin.retire (std::make_shared<Probe> (destroyed));
    EXPECT_EQ (destroyed, 1);
    EXPECT_TRUE (bin.isEmpty());
    EXPECT_FALSE (bin.drainExpired());
}

// The stamps are 4 and 5. At 5 neither is two blocks old, at 6 only the first is, and at 7 the
// second follows. Each node waits by its own stamp, and drainExpired returns true while one
// remains.
TEST (NodeRetireBin, NodesAreFreedInOrderOnceTheirStampHasExpired)
{
    uint64_t blocks = 4;
    int destroyedFirst = 0, destroyedSecond = 0;
    NodeRetireBin bin;
    bin.blocksCompletedProvider = [&blocks] { return blocks; };

    bin.retire (std::make_shared<Probe> (destroyedFirst));
    blocks = 5;
    bin.retire (std::make_shared<Probe> (destroyedSecond));

    EXPECT_TRUE (bin.drainExpired());
    EXPECT_EQ (destroyedFirst + destroyedSecond, 0);

    blocks = 6;
    EXPECT_TRUE (bin.drainExpired());
    EXPECT_EQ (destroyedFirst, 1);
    EXPECT_EQ (destroyedSecond, 0);

    blocks = 7;
    EXPECT_FALSE (bin.drainExpired());
    EXPECT_EQ (destroyedSecond, 1);
}
} // namespace
