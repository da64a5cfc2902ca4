#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <thread>

namespace
{
// Where the system refuses real-time scheduling the thread must be left as
// it was; where it allows it, the thread must really be real-time.
TEST (ThreadPriority, RaisesToRealTimeOrLeavesTheThreadUnchanged)
{
    bool raised = false;
    int policyBefore = -1, policyAfter = -1;

    std::thread worker (
        [&]
        {
            sched_param param{};
            pthread_getschedparam (pthread_self(), &policyBefore, &param);
            raised = Virodad::Platform::raiseCurrentThreadToTimeCritical();
            pthread_getschedparam (pthread_self(), &policyAfter, &param);
        });
    worker.join();

    if (raised)
        EXPECT_EQ (policyAfter, SCHED_FIFO);
    else
        EXPECT_EQ (policyAfter, policyBefore);
}

// The scope raises like the call above and gives the thread its own
// scheduling back when it ends, raised or not.
TEST (ThreadPriority, ScopedRaiseRestoresTheThreadsScheduling)
{
    int policyBefore = -1, policyInside = -1, policyAfter = -1, priorityBefore = -1, priorityAfter = -1;
    std::thread worker (
        [&]
        {
            sched_param param{};
            pthread_getschedparam (pthread_self(), &policyBefore, &param);
            priorityBefore = param.sched_priority;
            {
                const Virodad::Platform::ScopedTimeCriticalThread raised;
                pthread_getschedparam (pthread_self(), &policyInside, &param);
            }
            pthread_getschedparam (pthread_self(), &policyAfter, &param);
            priorityAfter = param.sched_priority;
        });
    worker.join();

    EXPECT_TRUE (policyInside == SCHED_FIFO || policyInside == policyBefore);
    EXPECT_EQ (policyAfter, policyBefore);
    EXPECT_EQ (priorityAfter, priorityBefore);
}
} // namespace
