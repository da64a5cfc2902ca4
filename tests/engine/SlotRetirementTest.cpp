/*
 * Tests Virodad::retireOwnedSlot, which empties a unique_ptr and passes its object to a sink as a
 * shared_ptr<void>. Where there is an object, it is a CountedSlot, whose destructor bumps a
 * counter held by the test, so the counter shows whether a hand-over freed it. A sink that accepts
 * decides when the slot dies; after a sink that throws, the slot stays alive and the test deletes
 * it.
 */
#include "engine/SlotRetirement.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
struct CountedSlot
{
    explicit CountedSlot (int& d) : destroyed (d) {}
    ~CountedSlot() { ++destroyed; }
    int& destroyed;
};

TEST (SlotRetirement, ANullSlotReachesNoSink)
{
    std::unique_ptr<CountedSlot> slot;
    bool called = false;
    Virodad::retireOwnedSlot (slot, [&called] (std::shared_ptr<void>) { called = true; });
    EXPECT_FALSE (called);
}

TEST (SlotRetirement, TheSinkBecomesTheOnlyOwner)
{
    int destroyed = 0;
    auto slot = std::make_unique<CountedSlot> (destroyed);
    std::shared_ptr<void> held;
    Virodad::retireOwnedSlot (slot, [&held] (std::shared_ptr<void> node) { held = std::move (node); });

    EXPECT_EQ (slot, nullptr);
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (held.use_count(), 1);
    EXPECT_EQ (destroyed, 0);

    held.reset();
    EXPECT_EQ (destroyed, 1) << "freed when the bin lets go";
}

// A hand-over that throws must not free a slot a render may still read.
TEST (SlotRetirement, AThrowingSinkLeaksTheSlotInsteadOfFreeingIt)
{
    int destroyed = 0;
    // The raw pointer is kept because the hand-over empties the unique_ptr even when the sink
    // throws.
    auto* raw = new CountedSlot (destroyed);
    std::unique_ptr<CountedSlot> slot (raw);

    Virodad::retireOwnedSlot (slot, [] (std::shared_ptr<void>) { throw std::runtime_error ("full"); });

    EXPECT_EQ (slot, nullptr);
    EXPECT_EQ (destroyed, 0);
    delete raw; // the test owns it now, so nothing leaks here
}

TEST (SlotRetirement, ASinkThatKeepsACopyAndThenThrowsStillNeverFrees)
{
    int destroyed = 0;
    auto* raw = new CountedSlot (destroyed);
    std::unique_ptr<CountedSlot> slot (raw);
    std::shared_ptr<void> kept;

    Virodad::retireOwnedSlot (slot,
                              [&kept] (std::shared_ptr<void> node)
                              {
                                  // This copy outlives the throw, so its reset below drops the
                                  // last reference. The count staying 0 shows that letting go no
                                  // longer deletes the slot.
                                  kept = node;
                                  throw std::runtime_error ("half done");
                              });
    kept.reset();

    EXPECT_EQ (destroyed, 0);
    delete raw;
}
} // namespace
