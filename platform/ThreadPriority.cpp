#include "platform/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>

namespace Virodad::Platform
{
bool raiseCurrentThreadToTimeCritical() noexcept
{
    // Below the maximum, so the kernel's own real-time threads keep precedence.
    const int maxPriority = sched_get_priority_max (SCHED_FIFO);
    const int minPriority = sched_get_priority_min (SCHED_FIFO);
    if (maxPriority < 0 || minPriority < 0)
        return false;

    sched_param param{};
    param.sched_priority = maxPriority > minPriority + 10 ? maxPriority - 10 : maxPriority;

    // Without CAP_SYS_NICE or an rtprio limit this fails with EPERM; the
    // thread then keeps its normal priority and goes on working.
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
}

ScopedTimeCriticalThread::ScopedTimeCriticalThread() noexcept
{
    sched_param param{};
    if (pthread_getschedparam (pthread_self(), &savedPolicy, &param) != 0)
        return;
    savedPriority = param.sched_priority;
    raised = raiseCurrentThreadToTimeCritical();
}

ScopedTimeCriticalThread::~ScopedTimeCriticalThread()
{
    if (!raised)
        return;
    sched_param param{};
    param.sched_priority = savedPriority;
    pthread_setschedparam (pthread_self(), savedPolicy, &param);
}
} // namespace Virodad::Platform
