#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
// Keeps the compiler from eliding an allocation it can see is unused.
void escape (void* p)
{
    asm volatile("" : : "g"(p) : "memory");
}

TEST (RealtimeChecker, CountsAllocationsFreesAndLocksOfTheArmedThread)
{
    std::mutex m;
    VirodadTest::RealtimeCounts c;
    {
        VirodadTest::RealtimeChecker armed;
        auto p = std::make_unique<int> (3);
        escape (p.get());
        p.reset();
        void* raw = std::malloc (64);
        escape (raw);
        std::free (raw);
        m.lock();
        m.unlock();
        c = armed.counts();
    }
    EXPECT_EQ (c.allocations, 2);
    EXPECT_EQ (c.frees, 2);
    EXPECT_EQ (c.blockingLocks, 1);
    EXPECT_FALSE (c.clean());
}

TEST (RealtimeChecker, IgnoresOtherThreadsAndTryLocks)
{
    std::mutex m;
    VirodadTest::RealtimeCounts c;
    {
        VirodadTest::RealtimeChecker armed;
        std::thread other (
            [&m]
            {
                auto p = std::make_unique<long> (1);
                escape (p.get());
                const std::lock_guard<std::mutex> g (m);
            });
        const auto before = armed.counts();
        other.join();
        if (m.try_lock())
            m.unlock();
        const auto after = armed.counts();
        c.allocations = after.allocations - before.allocations;
        c.frees = after.frees - before.frees;
        c.blockingLocks = after.blockingLocks - before.blockingLocks;
    }
    EXPECT_TRUE (c.clean()) << c.allocations << " " << c.frees << " " << c.blockingLocks;
}
} // namespace
