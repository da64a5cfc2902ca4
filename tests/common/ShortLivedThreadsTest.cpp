#include "Common/ShortLivedThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// A process about to end waits for work still running on its own threads,
// and only as long as it was told to.
TEST (ShortLivedThreads, AWaitEndsWhenTheLastWorkHasRunAndNotBefore)
{
    std::atomic<bool> release{false};
    std::atomic<int> finished{0};
    for (int i = 0; i < 3; ++i)
        Virodad::ShortLivedThreads::launch ([&]
        {
            while (!release.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            finished.fetch_add (1);
        });
    EXPECT_FALSE (Virodad::ShortLivedThreads::waitForAll (50)) << "three threads still hold their work";
    EXPECT_EQ (finished.load(), 0);
    release.store (true);
    EXPECT_TRUE (Virodad::ShortLivedThreads::waitForAll (5000));
    EXPECT_EQ (finished.load(), 3) << "the wait ended only after every work";
    EXPECT_TRUE (Virodad::ShortLivedThreads::waitForAll (0)) << "nothing left to wait for";
}
