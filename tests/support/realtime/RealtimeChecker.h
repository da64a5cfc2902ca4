#pragma once

namespace VirodadTest
{
// What the calling thread did while armed.
struct RealtimeCounts
{
    long long allocations = 0;
    long long frees = 0;
    long long blockingLocks = 0; // pthread_mutex_lock; try-locks are allowed

    bool clean() const noexcept { return allocations == 0 && frees == 0 && blockingLocks == 0; }
};

// Arms the calling thread for its lifetime: every malloc, calloc, realloc,
// free, global operator new and delete and every blocking mutex lock made on
// this thread is counted (aligned_alloc and posix_memalign called directly
// are not). Linked only into test executables that want it, because it
// replaces the global allocation functions; unarmed threads pay one
// thread-local read.
class RealtimeChecker
{
public:
    RealtimeChecker() noexcept;
    ~RealtimeChecker() noexcept;

    RealtimeChecker (const RealtimeChecker&) = delete;
    RealtimeChecker& operator= (const RealtimeChecker&) = delete;

    // Counts since construction, on the arming thread.
    RealtimeCounts counts() const noexcept;
};
} // namespace VirodadTest
