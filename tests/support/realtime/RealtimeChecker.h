#pragma once

#include <string>

namespace VirodadTest
{
// What the armed threads did while armed.
struct RealtimeCounts
{
    // malloc, calloc, realloc, posix_memalign, aligned_alloc, memalign, every operator new.
    long long allocations = 0;
    long long frees = 0;
    // pthread_mutex_lock, pthread_rwlock_* (so std::shared_mutex), juce::SpinLock::enter; try-locks are allowed.
    long long blockingLocks = 0;
    // pthread_cond_wait and its timed forms, nanosleep, clock_nanosleep, usleep, sleep (so juce::Thread::sleep).
    long long waits = 0;
    // write, writev, fwrite, fputs, puts, putc, fputc, putchar and the printf family on a stream.
    long long outputs = 0;
    // Message-thread-only operations entered: every call of Virodad::warnIfOnRenderPath, which such
    // operations make first, such as PublishedPayload's counted-reference accessors (which also
    // take a lock).
    long long unsafeCalls = 0;

    bool clean() const noexcept
    {
        return allocations == 0 && frees == 0 && blockingLocks == 0 && waits == 0 && outputs == 0 && unsafeCalls == 0;
    }
};

// "3 allocations, 0 frees, ..." for failure messages; call it unarmed.
std::string describe (const RealtimeCounts& counts);

// Counts what the audio thread must never do. Linked only into test executables
// that want it, because it replaces the global allocation functions and the C
// library's locking, waiting and output calls (and wraps juce::SpinLock::enter
// and Virodad::warnIfOnRenderPath at link time); unarmed threads pay a
// thread-local read and, while a render-path checker lives, one atomic load.
// Under a sanitizer the allocator stays the sanitizer's, and allocations and
// frees are counted through its allocator hooks.
//
// Two reaches:
// - callingThread: arms the constructing thread for the checker's lifetime.
// - renderPath: arms the constructing thread and, process-wide, every thread
//   while it is inside a Virodad::RenderPathScope (or between enterRenderPath and
//   leaveRenderPath). The engine's audio callback enters one; every render worker
//   must enter one around the jobs it renders, and is then checked with no
//   further set-up. Counts are summed over all those threads. Stop the workers'
//   rendering before reading the final counts.
//
// One checker per thread at a time, and one render-path checker in the process.
class RealtimeChecker
{
public:
    enum class Reach
    {
        callingThread,
        renderPath
    };

    explicit RealtimeChecker (Reach reach = Reach::callingThread) noexcept;
    ~RealtimeChecker() noexcept;

    RealtimeChecker (const RealtimeChecker&) = delete;
    RealtimeChecker& operator= (const RealtimeChecker&) = delete;

    // Counts since construction, from any thread. Allocates nothing, so it may be called armed.
    RealtimeCounts counts() const noexcept;

private:
    const Reach reach;
    const void* const block; // where the armed threads count
};
} // namespace VirodadTest
