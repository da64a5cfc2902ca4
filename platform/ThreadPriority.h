#pragma once

namespace Virodad::Platform
{
// Stands in for SetThreadPriority (THREAD_PRIORITY_TIME_CRITICAL) on Windows.
// Raises the calling thread to real-time scheduling where the system permits
// it; returns false, changing nothing, where it does not.
bool raiseCurrentThreadToTimeCritical() noexcept;
} // namespace Virodad::Platform
