/*
 * Checks that a background task runs one job at a time, ends it on cancellation, and, when told
 * that the job holds only shared state, stops waiting at the time limit.
 */
#include "shell/ShellBackgroundTask.h"

#include <gtest/gtest.h>

TEST (ShellBackgroundTask, ACancelledTaskEndsAndOnlyOneRunsAtATime)
{
    Virodad::ShellBackgroundTask task;
    std::atomic<bool> sawCancel{false};
    ASSERT_TRUE (task.start (
        [&sawCancel] (const std::atomic<bool>& cancel)
        {
            // Loops until cancelled, so the job is surely still running when the second start is
            // refused.
            while (!cancel.load())
                juce::Thread::sleep (1);
            sawCancel = true;
        }));
    EXPECT_TRUE (task.isRunning());
    EXPECT_FALSE (task.start ([] (const std::atomic<bool>&) {}));
    task.cancelAndWait (5000);
    EXPECT_FALSE (task.isRunning());
    EXPECT_TRUE (sawCancel.load());
    EXPECT_TRUE (task.start ([] (const std::atomic<bool>&) {})); // a new one may start
}

TEST (ShellBackgroundTask, ATaskOfSharedStateOnlyIsLeftBehindPastItsTimeOut)
{
    auto finished = std::make_shared<std::atomic<bool>> (false);
    const auto started = juce::Time::getMillisecondCounter();
    {
        Virodad::ShellBackgroundTask task;
        ASSERT_TRUE (task.start (
            [finished] (const std::atomic<bool>&)
            {
                juce::Thread::sleep (400); // ignores the cancel
                finished->store (true);
            },
            true));
        // Gives up after 50 ms while the job sleeps 400, so the block ends below 300 ms with the
        // flag still false.
        task.cancelAndWait (50);
    }
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 300u);
    EXPECT_FALSE (finished->load());
    juce::Thread::sleep (600); // it ends on its own, touching only its shared state
    EXPECT_TRUE (finished->load());
}
