/*
 * Checks that retireIntoSlots moves a shared pointer into the first empty atomic slot, and that
 * with every slot full it returns false and leaves the pointer with the caller. The calls that
 * park or refuse a candidate run under the realtime checker, since parking must neither allocate
 * nor free.
 */
#include "effects/framework/RetireIntoSlots.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

namespace
{
template <std::size_t N> void checkArray()
{
    std::array<std::atomic<std::shared_ptr<int>>, N> slots;
    std::shared_ptr<int> none;
    EXPECT_TRUE (Virodad::retireIntoSlots (slots, none));
    for (auto& s : slots)
        EXPECT_EQ (s.load(), nullptr) << "an empty candidate touches no slot";

    // Slot 0 is full from the start, so the search has to pass over a taken slot; the loop then
    // fills slots 1 to N - 1 in order.
    slots[0].store (std::make_shared<int> (-1));
    std::vector<std::weak_ptr<int>> parked;
    for (std::size_t i = 1; i < N; ++i)
    {
        auto candidate = std::make_shared<int> ((int) i);
        parked.push_back (candidate);
        VirodadTest::RealtimeChecker armed;
        ASSERT_TRUE (Virodad::retireIntoSlots (slots, candidate));
        EXPECT_TRUE (armed.counts().clean()) << VirodadTest::describe (armed.counts());
        EXPECT_EQ (candidate, nullptr);
        EXPECT_EQ (*slots[i].load(), (int) i) << "the first empty slot takes it";
    }

    // Every slot full: the caller keeps the candidate, and nothing is freed on this thread.
    auto last = std::make_shared<int> (99);
    {
        VirodadTest::RealtimeChecker armed;
        EXPECT_FALSE (Virodad::retireIntoSlots (slots, last));
        EXPECT_TRUE (armed.counts().clean()) << VirodadTest::describe (armed.counts());
    }
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (*last, 99);

    for (auto& s : slots) // the message thread's drain
        s.exchange (nullptr).reset();
    for (const auto& w : parked)
        EXPECT_TRUE (w.expired());
    // The refused candidate was kept, so it can be offered again once the drain has made room.
    EXPECT_TRUE (Virodad::retireIntoSlots (slots, last));
}
} // namespace

TEST (RetireIntoSlots, ParksInTheFirstEmptySlotAndKeepsTheCandidateWhenFull)
{
    checkArray<16>();
    checkArray<32>();
}
