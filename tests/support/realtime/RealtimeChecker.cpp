#include "support/realtime/RealtimeChecker.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Under a sanitizer the sanitizer owns malloc, free, new and delete: replacing
// them would hide every heap error from it. It calls hooks of ours on each
// allocation and release instead (new, delete and aligned allocations go
// through the same hooks), so the checker counts as much there and its tests
// still run. The mutex lock is forwarded to the next definition, which is the
// sanitizer's own where it has one, so it keeps seeing every lock.
#if VIRODAD_SANITIZED
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*));
#else
// The C library's own allocator, which the replacements below forward to.
extern "C" void* __libc_malloc (size_t) noexcept;
extern "C" void* __libc_calloc (size_t, size_t) noexcept;
extern "C" void* __libc_realloc (void*, size_t) noexcept;
extern "C" void __libc_free (void*) noexcept;
#endif

namespace
{
// Plain thread-locals with constant initialisation: readable from inside the
// allocator without running any initialiser.
thread_local bool armed = false;
thread_local long long allocations = 0;
thread_local long long frees = 0;
thread_local long long blockingLocks = 0;

using MutexLockFn = int (*) (pthread_mutex_t*);
std::atomic<MutexLockFn> realMutexLock{nullptr};

#if VIRODAD_SANITIZED
void countAllocation (const volatile void*, size_t) noexcept
{
    if (armed)
        ++allocations;
}

void countFree (const volatile void* p) noexcept
{
    if (armed && p != nullptr)
        ++frees;
}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, countFree);
#else
void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    if (armed)
        ++allocations;
    const auto align = (std::size_t)alignment;
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    return std::aligned_alloc (align, rounded);
}
#endif
} // namespace

namespace VirodadTest
{
RealtimeChecker::RealtimeChecker() noexcept
{
    allocations = 0;
    frees = 0;
    blockingLocks = 0;
    armed = true;
}

RealtimeChecker::~RealtimeChecker() noexcept
{
    armed = false;
}

RealtimeCounts RealtimeChecker::counts() const noexcept
{
    RealtimeCounts c;
    c.allocations = allocations;
    c.frees = frees;
    c.blockingLocks = blockingLocks;
    return c;
}
} // namespace VirodadTest

#if !VIRODAD_SANITIZED
// malloc and friends: JUCE's heap blocks use them directly, and operator new
// below goes through them, so each allocation is counted once.
extern "C" void* malloc (size_t size) noexcept
{
    if (armed)
        ++allocations;
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size) noexcept
{
    if (armed)
        ++allocations;
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, size_t size) noexcept
{
    if (armed)
        ++allocations;
    return __libc_realloc (p, size);
}

extern "C" void free (void* p) noexcept
{
    if (armed && p != nullptr)
        ++frees;
    __libc_free (p);
}

#endif

// Blocking mutex locks, forwarded to the C library's own; try-locks are not
// replaced, so they are not counted.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    auto fn = realMutexLock.load (std::memory_order_acquire);
    if (fn == nullptr)
    {
        fn = reinterpret_cast<MutexLockFn> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        if (fn == nullptr)
            std::abort();
        realMutexLock.store (fn, std::memory_order_release);
    }

    if (armed)
        ++blockingLocks;
    return fn (mutex);
}

#if !VIRODAD_SANITIZED
void* operator new (std::size_t size)
{
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return ::operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new (std::size_t size, std::align_val_t a)
{
    if (void* p = allocateAligned (size, a))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t a)
{
    return ::operator new (size, a);
}

void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, a);
}

void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, a);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (p);
}
#endif
