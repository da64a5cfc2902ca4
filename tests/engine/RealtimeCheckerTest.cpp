/*
 * Tests the checker that the real-time tests depend on: it has to count each forbidden kind of
 * call and leave permitted ones alone. Arming lasts as long as a RealtimeChecker object lives, and
 * the counts are read before it goes. Actions usually pass through countedWhile, and expectCounts
 * compares the six counters. Whatever an action needs is made before arming, since setup would
 * otherwise be counted as well. The last test uses the wider reach, which also covers other
 * threads while they are inside a render scope.
 */
#include "support/realtime/RealtimeChecker.h"

#include "Common/RenderPathGuard.h"
#include "realtime/PublishedPayload.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <malloc.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace
{
using VirodadTest::RealtimeChecker;
using VirodadTest::RealtimeCounts;

// Keeps the compiler from eliding an allocation it can see is unused.
void escape (void* p)
{
    // No instruction is emitted, but the compiler must assume that the pointer is used and memory
    // is touched, so the allocation behind it has to happen.
    asm volatile("" : : "g"(p) : "memory");
}

// Runs the action on an armed thread and returns what was counted.
RealtimeCounts countedWhile (const std::function<void()>& action)
{
    // The std::function was built by the caller before this point, so any allocation for its
    // captures stays out of the counts. The returned copy is made while the checker still exists.
    RealtimeChecker armed;
    action();
    return armed.counts();
}

TEST (RealtimeChecker, CountsAllocationsFreesAndLocksOfTheArmedThread)
{
    std::mutex m;
    const auto c = countedWhile (
        [&m]
        {
            auto p = std::make_unique<int> (3);
            escape (p.get());
            p.reset();
            void* raw = std::malloc (64);
            escape (raw);
            std::free (raw);
            m.lock();
            m.unlock();
        });
    // make_unique and malloc give 2 allocations, reset and free give 2 frees. The mutex counts
    // once, for the lock; unlocking does not block and is not counted.
    EXPECT_EQ (c.allocations, 2);
    EXPECT_EQ (c.frees, 2);
    EXPECT_EQ (c.blockingLocks, 1);
    EXPECT_FALSE (c.clean());
}

TEST (RealtimeChecker, IgnoresOtherThreadsAndTryLocks)
{
    std::mutex m;
    std::shared_mutex shared;
    juce::SpinLock spin;
    // Lives outside the armed scope so that the check and its message, which may allocate, run
    // after disarming.
    RealtimeCounts c;
    {
        RealtimeChecker armed;
        std::thread other (
            [&m]
            {
                auto p = std::make_unique<long> (1);
                escape (p.get());
                const std::lock_guard<std::mutex> g (m);
            });
        // Starting a std::thread allocates on this thread, so the baseline is read only after
        // that, and the differences below leave the start out.
        const auto before = armed.counts();
        other.join();
        // A try-lock may fail even on a free mutex, and unlocking one that is not held is
        // undefined, hence the condition.
        if (m.try_lock())
            m.unlock();
        if (shared.try_lock_shared())
            shared.unlock_shared();
        if (shared.try_lock())
            shared.unlock();
        // The guard lives until the end of the if statement, so the spin lock is released there.
        if (const juce::SpinLock::ScopedTryLockType tried (spin); tried.isLocked())
            escape (&spin);
        const auto after = armed.counts();
        c.allocations = after.allocations - before.allocations;
        c.frees = after.frees - before.frees;
        c.blockingLocks = after.blockingLocks - before.blockingLocks;
        c.waits = after.waits - before.waits;
        c.outputs = after.outputs - before.outputs;
        c.unsafeCalls = after.unsafeCalls - before.unsafeCalls;
    }
    EXPECT_TRUE (c.clean()) << VirodadTest::describe (c);
}

// One forbidden call each; the counts it must leave, the rest staying 0.
struct ForbiddenCase
{
    const char* label;
    std::function<void()> action;
    // Filled with designated initialisers, so a counter that is not named is 0 and is checked as
    // 0.
    RealtimeCounts expected;
};

void expectCounts (const RealtimeCounts& got, const RealtimeCounts& expected, const char* label)
{
    EXPECT_FALSE (got.clean()) << label;
    EXPECT_EQ (got.allocations, expected.allocations) << label;
    EXPECT_EQ (got.frees, expected.frees) << label;
    EXPECT_EQ (got.blockingLocks, expected.blockingLocks) << label;
    EXPECT_EQ (got.waits, expected.waits) << label;
    EXPECT_EQ (got.outputs, expected.outputs) << label;
    EXPECT_EQ (got.unsafeCalls, expected.unsafeCalls) << label;
}

TEST (RealtimeChecker, FailsEveryCallTheAudioThreadMustNotMake)
{
    // Everything the cases use is made before arming.
    pthread_rwlock_t rwlock = PTHREAD_RWLOCK_INITIALIZER;
    std::shared_mutex shared;
    juce::SpinLock spin;
    FILE* sink = std::fopen ("/dev/null", "w");
    ASSERT_NE (sink, nullptr);
    std::fputc ('x', sink); // the stream's buffer is allocated by its first write
    // The write case uses the descriptor directly and so goes around the stream's buffer.
    const int sinkFd = fileno (sink);
    // The pointers are volatile so that the compiler cannot see the texts. With known strings it
    // may turn printf, fprintf or fputs into a simpler call or drop it, and the intended function
    // would not be reached.
    const char* volatile format = "%d";
    const char* volatile text = "x";
    const char* volatile stringFormat = "%s";
    const char* volatile empty = "";
    PublishedPayload<int> payload;
    // A first value is in place so that the publication case replaces something. The replacement
    // is also created here, because make_shared allocates.
    payload.publish (std::make_shared<const int> (1), {});
    auto replacement = std::make_shared<const int> (2);

    const ForbiddenCase cases[] = {
        {"posix_memalign",
         []
         {
             void* p = nullptr;
             ASSERT_EQ (posix_memalign (&p, 64, 100), 0);
             escape (p);
             std::free (p);
         },
         {.allocations = 1, .frees = 1}},
        {"aligned_alloc",
         []
         {
             // The size is a multiple of the alignment, 128 = 2 * 64, as the C standard asked of
             // aligned_alloc.
             void* p = std::aligned_alloc (64, 128);
             escape (p);
             std::free (p);
         },
         {.allocations = 1, .frees = 1}},
        {"memalign",
         []
         {
             void* p = memalign (32, 40);
             escape (p);
             std::free (p);
         },
         {.allocations = 1, .frees = 1}},
        {"pthread_rwlock_rdlock",
         [&]
         {
             pthread_rwlock_rdlock (&rwlock);
             pthread_rwlock_unlock (&rwlock);
         },
         {.blockingLocks = 1}},
        {"pthread_rwlock_wrlock",
         [&]
         {
             pthread_rwlock_wrlock (&rwlock);
             pthread_rwlock_unlock (&rwlock);
         },
         {.blockingLocks = 1}},
        {"std::shared_mutex::lock_shared", [&] { const std::shared_lock<std::shared_mutex> g (shared); }, {.blockingLocks = 1}},
        {"std::shared_mutex::lock", [&] { const std::unique_lock<std::shared_mutex> g (shared); }, {.blockingLocks = 1}},
        {"juce::SpinLock::enter", [&] { const juce::SpinLock::ScopedLockType g (spin); }, {.blockingLocks = 1}},
        {"nanosleep",
         []
         {
             // 1000 nanoseconds: the call is what counts, not how long it lasts.
             const timespec t{0, 1000};
             nanosleep (&t, nullptr);
         },
         {.waits = 1}},
        {"usleep", [] { usleep (1); }, {.waits = 1}},
        {"juce::Thread::sleep", [] { juce::Thread::sleep (1); }, {.waits = 1}},
        {"std::this_thread::sleep_for", [] { std::this_thread::sleep_for (std::chrono::microseconds (1)); }, {.waits = 1}},
        {"write", [&] { ASSERT_EQ (write (sinkFd, "x", 1), 1); }, {.outputs = 1}},
        {"fwrite", [&] { std::fwrite ("x", 1, 1, sink); }, {.outputs = 1}},
        {"fputs", [&] { std::fputs (text, sink); }, {.outputs = 1}},
        {"fprintf", [&] { std::fprintf (sink, format, 1); }, {.outputs = 1}},
        {"printf", [&] { std::printf (stringFormat, empty); }, {.outputs = 1}},
        {"message-thread-only call", [] { Virodad::warnIfOnRenderPath ("Test::messageThreadOnly"); }, {.unsafeCalls = 1}},
        {"counted payload read", [&] { escape ((void*)payload.readForMessageThread().get()); },
         {.blockingLocks = 1, .unsafeCalls = 1}},
        // The retired list already has room for the one payload replaced here.
        {"payload publication", [&] { payload.publish (replacement, {}); }, {.blockingLocks = 1, .unsafeCalls = 1}},
    };

    // The cases share the locks, the stream and the payload, so each must release what it takes.
    // They run in list order, each under its own checker with counts of its own.
    for (const auto& c : cases)
        expectCounts (countedWhile (c.action), c.expected, c.label);

    std::fflush (stdout);
    std::fclose (sink);
}

TEST (RealtimeChecker, ConditionWaitIsAWait)
{
    std::mutex m;
    std::condition_variable wake;
    std::atomic<bool> done{false};
    // Notifies until the armed wait has returned: a notification before the
    // wait began is lost, the next one ends it.
    std::thread notifier (
        [&]
        {
            while (!done)
            {
                {
                    // The waiting thread holds this mutex from before its wait until the wait
                    // releases it, so a notification cannot slip in between the two.
                    const std::lock_guard<std::mutex> g (m);
                    wake.notify_all();
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    const auto c = countedWhile (
        [&]
        {
            std::unique_lock<std::mutex> lock (m);
            // Without a predicate there is exactly one wait call. A spurious wake-up does no harm,
            // whereas a predicate loop could wait several times and make the count vary.
            wake.wait (lock);
        });
    // Set only after the wait has returned; setting it earlier could end the notifier and leave
    // the armed thread waiting for ever.
    done = true;
    notifier.join();

    // The unique_lock's lock is counted too; the re-lock inside the wait is the C library's own.
    expectCounts (c, {.blockingLocks = 1, .waits = 1}, "pthread_cond_wait");
}

TEST (RealtimeChecker, RenderPathReachCountsEveryThreadInsideARenderScope)
{
    // Orders the two threads: 1 means the checker is armed, 2 means the worker has finished its
    // allocations. An atomic with yield is used because locking a mutex on the arming thread would
    // be counted.
    std::atomic<int> stage{0};
    const auto waitFor = [&stage] (int s)
    {
        while (stage.load() < s)
            std::this_thread::yield();
    };

    // A render worker: allocates once inside a render scope and once outside it.
    std::thread worker (
        [&]
        {
            waitFor (1);
            {
                const Virodad::RenderPathScope rendering;
                void* p = std::malloc (16);
                escape (p);
                std::free (p);
                const juce::SpinLock lock;
                const juce::SpinLock::ScopedLockType held (lock);
            }
            // Same calls as above but after the render scope has ended, so they must not appear in
            // the totals.
            void* outside = std::malloc (16);
            escape (outside);
            std::free (outside);
            stage = 2;
        });

    RealtimeCounts c;
    {
        RealtimeChecker armed (RealtimeChecker::Reach::renderPath);
        stage = 1;
        waitFor (2);
        void* own = std::malloc (8); // the arming thread counts too
        escape (own);
        std::free (own);
        // Read after stage 2, when all the worker's allocations are over.
        c = armed.counts();
    }
    worker.join();

    // One allocation and free from the worker's render scope plus one of each from the arming
    // thread make 2 and 2. The single lock is the worker's spin lock.
    expectCounts (c, {.allocations = 2, .frees = 2, .blockingLocks = 1}, "render path");
}
} // namespace
