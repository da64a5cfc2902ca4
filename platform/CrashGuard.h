#pragma once

// Stands in for structured exceptions around plug-in calls: a per-thread
// signal guard. SIGSEGV, SIGBUS, SIGFPE and SIGILL raised inside a guarded
// call jump back out of it (sigsetjmp/siglongjmp on an alternate signal stack
// of the calling thread); faults outside a guarded call go on to whatever
// handler was installed before (the crash reporter, or the default action).

#include <utility>

namespace Virodad::Platform
{
enum class GuardOutcome
{
    returned,  // the call returned normally
    signalled, // a fault signal was raised inside it
    threw      // a C++ exception left it
};

// Installs the process-wide handlers once; later calls do nothing. Called by
// the first guarded call as well, so calling it early only moves the cost.
void installCrashGuard() noexcept;

// Runs call (context) inside the guard. Nothing is unwound after a signal:
// the caller must treat whatever the call was doing as lost for good.
// The first guarded call on a thread maps that thread's alternate signal
// stack (a system call, no heap); later calls make no allocation.
GuardOutcome runGuarded (void (*call) (void*), void* context) noexcept;

// The signal number of the last fault caught on this thread (0 for none).
int lastGuardedSignal() noexcept;

template <typename Function>
GuardOutcome runGuarded (Function&& function) noexcept
{
    auto* pointer = &function;
    return runGuarded ([] (void* c) { (*static_cast<decltype (pointer)> (c)) (); }, pointer);
}
} // namespace Virodad::Platform
