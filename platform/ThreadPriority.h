#pragma once

namespace Virodad::Platform
{
// Stands in for SetThreadPriority (THREAD_PRIORITY_TIME_CRITICAL) on Windows.
// Raises the calling thread to real-time scheduling where the system permits
// it; returns false, changing nothing, where it does not.
bool raiseCurrentThreadToTimeCritical() noexcept;

// The calling thread time-critical while this lives (where the system permits
// it), its earlier scheduling back afterwards. Made and destroyed on the same
// thread.
class ScopedTimeCriticalThread
{
public:
    ScopedTimeCriticalThread() noexcept;
    ~ScopedTimeCriticalThread();
    ScopedTimeCriticalThread (const ScopedTimeCriticalThread&) = delete;
    ScopedTimeCriticalThread& operator= (const ScopedTimeCriticalThread&) = delete;

private:
    int savedPolicy = 0;
    int savedPriority = 0;
    bool raised = false;
};
} // namespace Virodad::Platform
