/*
 * Defines the C library's allocation, locking, waiting and output functions anew: each adds to a
 * counter if its thread is armed, then passes the call on. A checker arms its own thread through a
 * thread-local pointer, and a render-path checker also raises a process-wide flag that arms
 * threads while they are on the render path. note() is the gate between the replaced functions and
 * the counters, and counts() copies the figures out. The real functions are found with dlsym and
 * cached, while the plain allocator is reached by its __libc_ names.
 */
#include "support/realtime/RealtimeChecker.h"

#include "Common/RenderPathGuard.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

// Under a sanitizer the sanitizer owns malloc, free, new and delete: replacing
// them would hide every heap error from it. It calls hooks of ours on each
// allocation and release instead (new, delete and the aligned forms go through
// the same hooks), so the checker counts as much there and its tests still
// run. Everything else below forwards to the next definition, which is the
// sanitizer's own interceptor where it has one, so it keeps seeing every lock
// and write.
#if VIRODAD_SANITIZED
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*));
#else
// The C library's own allocator, which the replacements below forward to.
extern "C" void* __libc_malloc (size_t) noexcept;
// Linked by name and not looked up with dlsym, which may itself allocate and would then come back
// into the replacements.
extern "C" void* __libc_calloc (size_t, size_t) noexcept;
extern "C" void* __libc_realloc (void*, size_t) noexcept;
extern "C" void* __libc_memalign (size_t, size_t) noexcept;
extern "C" void __libc_free (void*) noexcept;
#endif

// The fortified printf entry points, declared only when fortification is on.
extern "C" int __printf_chk (int, const char*, ...);
extern "C" int __fprintf_chk (FILE*, int, const char*, ...);
extern "C" int __vprintf_chk (int, const char*, va_list);
extern "C" int __vfprintf_chk (FILE*, int, const char*, va_list);

namespace
{
// Atomic because several render threads may add to one block. Relaxed order is enough for the
// additions: the counters are independent sums and publish no other data.
struct Counters
{
    std::atomic<long long> allocations{0};
    std::atomic<long long> frees{0};
    std::atomic<long long> blockingLocks{0};
    std::atomic<long long> waits{0};
    std::atomic<long long> outputs{0};
    std::atomic<long long> unsafeCalls{0};

    // Zeroes the counters one by one, not in a single step, so the checker calls it before it arms
    // any thread.
    void reset() noexcept
    {
        for (auto* c : {&allocations, &frees, &blockingLocks, &waits, &outputs, &unsafeCalls})
            c->store (0, std::memory_order_relaxed);
    }
};

using Field = std::atomic<long long> Counters::*;

// Constant-initialised thread-locals and statics: readable from inside the
// allocator without running any initialiser.
thread_local Counters ownCounters;
// Null while this thread holds no checker. It is set for both reaches, so the thread that made a
// render-path checker counts even outside a render scope.
thread_local Counters* armedInto = nullptr;
// One block for the whole process, which is why only one render-path checker may live at a time: a
// second would reset the first one's counts.
Counters renderPathCounters;
std::atomic<bool> renderPathArmed{false};

// The thread's own pointer wins. A thread with a callingThread checker therefore counts into its
// own block even inside a render scope while another thread's render-path checker is armed.
Counters* countersOfThisThread() noexcept
{
    if (auto* c = armedInto)
        return c;
    // The flag is tested first, so the render scope is asked about only while a render-path
    // checker lives. The acquire pairs with the release in the constructor: a thread that sees the
    // flag also sees the counters already zeroed.
    if (renderPathArmed.load (std::memory_order_acquire) && Virodad::isOnRenderPath())
        return &renderPathCounters;
    return nullptr;
}

// Runs inside malloc, the locks and the output calls, so it must not allocate, lock or print: such
// a call would come back here without end.
void note (Field field) noexcept
{
    if (auto* c = countersOfThisThread())
        (c->*field).fetch_add (1, std::memory_order_relaxed);
}

// The next definition of each replaced C library function, looked up once.
enum RealFunction
{
    mutexLock,
    rwlockRdlock,
    rwlockWrlock,
    rwlockTimedRdlock,
    rwlockTimedWrlock,
    rwlockClockRdlock,
    rwlockClockWrlock,
    condWait,
    condTimedWait,
    condClockWait,
    nanosleepFn,
    clockNanosleep,
    usleepFn,
    sleepFn,
    writeFn,
    writevFn,
    fwriteFn,
    fputsFn,
    putsFn,
    fputcFn,
    putcFn,
    putcharFn,
    vfprintfFn,
    vfprintfChk,
#if VIRODAD_SANITIZED
    // Only the sanitized build looks these up; the other one forwards its aligned allocations to
    // __libc_memalign.
    posixMemalignFn,
    alignedAllocFn,
    memalignFn,
#endif
    realFunctionCount
};

// Must follow the order of RealFunction entry for entry: condClockWait is 9, and so is
// "pthread_cond_clockwait", counted from 0. A name left out still compiles, but shifts the later
// ones and leaves a null at the end.
constexpr const char* realFunctionNames[realFunctionCount] = {
    "pthread_mutex_lock",
    "pthread_rwlock_rdlock",
    "pthread_rwlock_wrlock",
    "pthread_rwlock_timedrdlock",
    "pthread_rwlock_timedwrlock",
    "pthread_rwlock_clockrdlock",
    "pthread_rwlock_clockwrlock",
    "pthread_cond_wait",
    "pthread_cond_timedwait",
    "pthread_cond_clockwait",
    "nanosleep",
    "clock_nanosleep",
    "usleep",
    "sleep",
    "write",
    "writev",
    "fwrite",
    "fputs",
    "puts",
    "fputc",
    "putc",
    "putchar",
    "vfprintf",
    "__vfprintf_chk",
#if VIRODAD_SANITIZED
    "posix_memalign",
    "aligned_alloc",
    "memalign",
#endif
};

// Constant-initialised to null, so a replaced function called before this file's constructor has
// run finds a usable table and does its own look-up.
std::atomic<void*> realFunctions[realFunctionCount] = {};

// Takes no lock, which could lead back into the replaced pthread_mutex_lock. Two threads that both
// find null do the same look-up and store the same pointer, so the race does no harm.
void* lookUp (RealFunction which) noexcept
{
    auto* fn = realFunctions[which].load (std::memory_order_acquire);
    if (fn == nullptr)
    {
        // RTLD_NEXT starts the search after the object that holds this code. A default search
        // could find the replacement itself, which would then call itself for ever.
        fn = dlsym (RTLD_NEXT, realFunctionNames[which]);
        // Without its target a call cannot be forwarded. As lookUpAll asks for every name, a C
        // library that lacks one of them ends the program before main, even if no test uses that
        // function.
        if (fn == nullptr)
            std::abort();
        realFunctions[which].store (fn, std::memory_order_release);
    }
    return fn;
}

// Fn must be the exact signature of the function that `which` names; the cast hides a mismatch
// from the compiler.
template <typename Fn> Fn real (RealFunction which) noexcept
{
    return reinterpret_cast<Fn> (lookUp (which));
}

// Looked up before main, so that the first call on an armed thread does not
// count the look-up's own allocations.
__attribute__ ((constructor)) void lookUpAll() noexcept
{
    for (int i = 0; i < realFunctionCount; ++i)
        lookUp ((RealFunction)i);
}

#if VIRODAD_SANITIZED
// Set by the allocation hook, so that the aligned entry points below can tell
// whether this sanitizer runs its hooks on their path.
thread_local bool hookCounted = false;

// Sets the flag on unarmed threads too: countedWhenHookSilent needs to know whether the hook ran,
// not whether anything was counted.
void countAllocation (const volatile void*, size_t) noexcept
{
    hookCounted = true;
    note (&Counters::allocations);
}

// Releasing null releases nothing, so it is not counted, the same rule as in the replaced free.
void countFree (const volatile void* p) noexcept
{
    if (p != nullptr)
        note (&Counters::frees);
}

// Exists for the call in its initialiser. Allocations made before this file's statics are
// initialised do not reach the hooks.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, countFree);
#else
// True for powers of two: 16 & 15 is 0, while 24 & 23 is 16. Zero needs its own test, because it
// would pass the second one.
bool isValidAlignment (size_t alignment) noexcept
{
    return alignment != 0 && (alignment & (alignment - 1)) == 0;
}

// Counts here because it goes straight to __libc_memalign, past the counted malloc. Returns null
// on failure, which the throwing operators turn into bad_alloc.
void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    note (&Counters::allocations);
    return __libc_memalign ((std::size_t)alignment, size == 0 ? 1 : size);
}
#endif
} // namespace

namespace VirodadTest
{
// Works on a finished copy, so strings it allocates on an armed thread raise the live counters but
// not the numbers it prints.
std::string describe (const RealtimeCounts& c)
{
    return std::to_string (c.allocations) + " allocations, " + std::to_string (c.frees) + " frees, " +
           std::to_string (c.blockingLocks) + " blocking locks, " + std::to_string (c.waits) + " waits, " +
           std::to_string (c.outputs) + " outputs, " + std::to_string (c.unsafeCalls) + " message-thread-only calls";
}

// For callingThread the block is the constructing thread's own thread_local, so the checker must
// be destroyed on that thread and must not outlive it.
RealtimeChecker::RealtimeChecker (Reach r) noexcept
    : reach (r), block (r == Reach::renderPath ? &renderPathCounters : &ownCounters)
{
    // The header holds the block as const void*, so it need not know Counters. Neither block is
    // itself const, which makes writing through the cast allowed.
    auto* counters = const_cast<Counters*> (static_cast<const Counters*> (block));
    // The order matters: zeroing first clears what an earlier checker left and cannot wipe new
    // counts. This thread is armed next, and the flag that lets other threads in comes last.
    counters->reset();
    armedInto = counters;
    if (reach == Reach::renderPath)
        renderPathArmed.store (true, std::memory_order_release);
}

// Sets the pointer to null instead of restoring an earlier one, so a second checker on the same
// thread would disarm the first when it ends. The counts stay in the block until the next checker
// resets it.
RealtimeChecker::~RealtimeChecker() noexcept
{
    if (reach == Reach::renderPath)
        renderPathArmed.store (false, std::memory_order_release);
    armedInto = nullptr;
}

// Reads through the block and not through armedInto, so another thread gets the checked threads'
// figures. The loads are separate: while threads still count, the figures may belong to slightly
// different moments.
RealtimeCounts RealtimeChecker::counts() const noexcept
{
    const auto& from = *static_cast<const Counters*> (block);
    RealtimeCounts c;
    c.allocations = from.allocations.load (std::memory_order_relaxed);
    c.frees = from.frees.load (std::memory_order_relaxed);
    c.blockingLocks = from.blockingLocks.load (std::memory_order_relaxed);
    c.waits = from.waits.load (std::memory_order_relaxed);
    c.outputs = from.outputs.load (std::memory_order_relaxed);
    c.unsafeCalls = from.unsafeCalls.load (std::memory_order_relaxed);
    return c;
}
} // namespace VirodadTest

// Link-time wraps (see tests/CMakeLists.txt): juce::SpinLock::enter blocks by
// spinning and yielding, and warnIfOnRenderPath opens every message-thread-only
// operation.
extern "C" void __real__ZNK4juce8SpinLock5enterEv (const void* lock) noexcept;
// The linker sends calls of the mangled name, juce::SpinLock::enter() const, here and gives the
// original the __real_ name. The only parameter is the method's `this` pointer.
extern "C" void __wrap__ZNK4juce8SpinLock5enterEv (const void* lock) noexcept
{
    note (&Counters::blockingLocks);
    __real__ZNK4juce8SpinLock5enterEv (lock);
}

extern "C" void __real__ZN7Virodad18warnIfOnRenderPathEPKc (const char* qualifiedName);
// Counts on any armed thread, so a callingThread checker catches these operations outside a render
// scope as well. The real function then still makes its own decision.
extern "C" void __wrap__ZN7Virodad18warnIfOnRenderPathEPKc (const char* qualifiedName)
{
    note (&Counters::unsafeCalls);
    __real__ZN7Virodad18warnIfOnRenderPathEPKc (qualifiedName);
}

#if !VIRODAD_SANITIZED
// malloc and friends: JUCE's heap blocks use them directly, and operator new
// below goes through them, so each allocation is counted once.
extern "C" void* malloc (size_t size) noexcept
{
    note (&Counters::allocations);
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size) noexcept
{
    note (&Counters::allocations);
    return __libc_calloc (count, size);
}

// One allocation per call, whether the block grows, shrinks or stays in place. If it moves, the C
// library releases the old block internally, so no free is counted.
extern "C" void* realloc (void* p, size_t size) noexcept
{
    note (&Counters::allocations);
    return __libc_realloc (p, size);
}

extern "C" void* memalign (size_t alignment, size_t size) noexcept
{
    note (&Counters::allocations);
    return __libc_memalign (alignment, size);
}

extern "C" void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    note (&Counters::allocations);
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    note (&Counters::allocations);
    // Both conditions are needed: with 8-byte pointers, 4 is a power of two but no multiple of 8,
    // and 24 is a multiple of 8 but no power of two. 16 passes. A refused call has already been
    // counted.
    if (!isValidAlignment (alignment) || alignment % sizeof (void*) != 0)
        return EINVAL;

    auto* p = __libc_memalign (alignment, size);
    // The caller's pointer is written only on success and keeps its old value on either error.
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}

// The operator delete forms below end here too, so they add no count of their own.
extern "C" void free (void* p) noexcept
{
    if (p != nullptr)
        note (&Counters::frees);
    __libc_free (p);
}
#endif

#if VIRODAD_SANITIZED
// Some sanitizers (ThreadSanitizer) run no allocation hook for the aligned
// allocations: these entry points count them when the hook did not, and
// forward to the sanitizer's own.
template <typename Call> auto countedWhenHookSilent (Call&& call) noexcept
{
    // An earlier allocation on this thread may have left the flag set, which would hide a silent
    // hook.
    hookCounted = false;
    const auto result = call();
    // Either the hook has counted or this does, so the call adds one under both kinds of
    // sanitizer. A call that fails before reaching the hook is counted here as well.
    if (!hookCounted)
        note (&Counters::allocations);
    return result;
}

// Checking the alignment is left to the sanitizer's function, whose result goes back unchanged.
extern "C" int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    using Fn = int (*) (void**, size_t, size_t);
    return countedWhenHookSilent ([&] { return real<Fn> (posixMemalignFn) (result, alignment, size); });
}

extern "C" void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    using Fn = void* (*)(size_t, size_t);
    return countedWhenHookSilent ([&] { return real<Fn> (alignedAllocFn) (alignment, size); });
}

extern "C" void* memalign (size_t alignment, size_t size) noexcept
{
    using Fn = void* (*)(size_t, size_t);
    return countedWhenHookSilent ([&] { return real<Fn> (memalignFn) (alignment, size); });
}
#endif

// Blocking locks, forwarded to the C library's own; try-locks are not
// replaced, so they are not counted.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    // Noted before the lock is tried, so a lock that happens to be free counts too: the thread
    // could have blocked.
    note (&Counters::blockingLocks);
    return real<int (*) (pthread_mutex_t*)> (mutexLock) (mutex);
}

extern "C" int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
{
    note (&Counters::blockingLocks);
    return real<int (*) (pthread_rwlock_t*)> (rwlockRdlock) (lock);
}

extern "C" int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
{
    note (&Counters::blockingLocks);
    return real<int (*) (pthread_rwlock_t*)> (rwlockWrlock) (lock);
}

// A time limit does not exempt the call, since it may still block until then. `until` is a point
// in time, not a duration.
extern "C" int pthread_rwlock_timedrdlock (pthread_rwlock_t* lock, const struct timespec* until) noexcept
{
    note (&Counters::blockingLocks);
    return real<int (*) (pthread_rwlock_t*, const struct timespec*)> (rwlockTimedRdlock) (lock, until);
}

extern "C" int pthread_rwlock_timedwrlock (pthread_rwlock_t* lock, const struct timespec* until) noexcept
{
    note (&Counters::blockingLocks);
    return real<int (*) (pthread_rwlock_t*, const struct timespec*)> (rwlockTimedWrlock) (lock, until);
}

// Like the timed form, with the clock for `until` chosen by the caller.
extern "C" int pthread_rwlock_clockrdlock (pthread_rwlock_t* lock, clockid_t clock,
                                           const struct timespec* until) noexcept
{
    note (&Counters::blockingLocks);
    return real<int (*) (pthread_rwlock_t*, clockid_t, const struct timespec*)> (rwlockClockRdlock) (lock, clock,
                                                                                                     until);
}

extern "C" int pthread_rwlock_clockwrlock (pthread_rwlock_t* lock, clockid_t clock,
                                           const struct timespec* until) noexcept
{
    note (&Counters::blockingLocks);
    return real<int (*) (pthread_rwlock_t*, clockid_t, const struct timespec*)> (rwlockClockWrlock) (lock, clock,
                                                                                                     until);
}

// Waits and sleeps.
extern "C" int pthread_cond_wait (pthread_cond_t* cond, pthread_mutex_t* mutex)
{
    // Counts calls, not time spent, so a loop that waits again after a spurious wake-up adds one
    // each round. The mutex is retaken inside the C library and adds no blocking lock. The waits
    // are not noexcept as the locks are: they are cancellation points, and cancelling a thread may
    // unwind through them.
    note (&Counters::waits);
    return real<int (*) (pthread_cond_t*, pthread_mutex_t*)> (condWait) (cond, mutex);
}

extern "C" int pthread_cond_timedwait (pthread_cond_t* cond, pthread_mutex_t* mutex, const struct timespec* until)
{
    note (&Counters::waits);
    return real<int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*)> (condTimedWait) (cond, mutex,
                                                                                                      until);
}

// Has its own replacement because libstdc++ can use it for steady-clock waits, which would
// otherwise go uncounted.
extern "C" int pthread_cond_clockwait (pthread_cond_t* cond, pthread_mutex_t* mutex, clockid_t clock,
                                       const struct timespec* until)
{
    note (&Counters::waits);
    return real<int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*)> (condClockWait) (
        cond, mutex, clock, until);
}

extern "C" int nanosleep (const struct timespec* duration, struct timespec* remaining)
{
    note (&Counters::waits);
    return real<int (*) (const struct timespec*, struct timespec*)> (nanosleepFn) (duration, remaining);
}

extern "C" int clock_nanosleep (clockid_t clock, int flags, const struct timespec* duration, struct timespec* remaining)
{
    note (&Counters::waits);
    return real<int (*) (clockid_t, int, const struct timespec*, struct timespec*)> (clockNanosleep) (
        clock, flags, duration, remaining);
}

extern "C" int usleep (useconds_t microseconds)
{
    note (&Counters::waits);
    return real<int (*) (useconds_t)> (usleepFn) (microseconds);
}

// The C library sleeps through its internal functions, so one call adds one wait and not a second
// through nanosleep. The unslept seconds are handed back.
extern "C" unsigned int sleep (unsigned int seconds)
{
    note (&Counters::waits);
    return real<unsigned int (*) (unsigned int)> (sleepFn) (seconds);
}

// Output. The C library's own calls between these functions do not come back
// here, so each call is counted once.
extern "C" ssize_t write (int fd, const void* data, size_t size)
{
    // Nothing runs after the real call, so the errno of a failed write reaches the caller as it
    // was set.
    note (&Counters::outputs);
    return real<ssize_t (*) (int, const void*, size_t)> (writeFn) (fd, data, size);
}

extern "C" ssize_t writev (int fd, const struct iovec* parts, int count)
{
    note (&Counters::outputs);
    return real<ssize_t (*) (int, const struct iovec*, int)> (writevFn) (fd, parts, count);
}

// One output per call, whatever the size, and also when the data only goes into the stream's
// buffer and nothing is written yet.
extern "C" size_t fwrite (const void* data, size_t size, size_t count, FILE* stream)
{
    note (&Counters::outputs);
    return real<size_t (*) (const void*, size_t, size_t, FILE*)> (fwriteFn) (data, size, count, stream);
}

extern "C" int fputs (const char* text, FILE* stream)
{
    note (&Counters::outputs);
    return real<int (*) (const char*, FILE*)> (fputsFn) (text, stream);
}

extern "C" int puts (const char* text)
{
    note (&Counters::outputs);
    return real<int (*) (const char*)> (putsFn) (text);
}

extern "C" int fputc (int c, FILE* stream)
{
    note (&Counters::outputs);
    return real<int (*) (int, FILE*)> (fputcFn) (c, stream);
}

extern "C" int putc (int c, FILE* stream)
{
    note (&Counters::outputs);
    return real<int (*) (int, FILE*)> (putcFn) (c, stream);
}

extern "C" int putchar (int c)
{
    note (&Counters::outputs);
    return real<int (*) (int)> (putcharFn) (c);
}

namespace
{
using VfprintfFn = int (*) (FILE*, const char*, va_list);
using VfprintfChkFn = int (*) (FILE*, int, const char*, va_list);
} // namespace

extern "C" int vfprintf (FILE* stream, const char* format, va_list args)
{
    note (&Counters::outputs);
    return real<VfprintfFn> (vfprintfFn) (stream, format, args);
}

// Equal to vfprintf on stdout, so it uses that function's entry and needs none of its own.
extern "C" int vprintf (const char* format, va_list args)
{
    note (&Counters::outputs);
    return real<VfprintfFn> (vfprintfFn) (stdout, format, args);
}

// Variable arguments cannot be passed on as they came, so they become a va_list for the real
// vfprintf. Calling the replaced vfprintf instead would count one fprintf twice.
extern "C" int fprintf (FILE* stream, const char* format, ...)
{
    note (&Counters::outputs);
    va_list args;
    va_start (args, format);
    const auto n = real<VfprintfFn> (vfprintfFn) (stream, format, args);
    va_end (args);
    return n;
}

// The compiler may turn a plain printf ("text\n") into puts, which also counts as one output.
extern "C" int printf (const char* format, ...)
{
    note (&Counters::outputs);
    va_list args;
    va_start (args, format);
    const auto n = real<VfprintfFn> (vfprintfFn) (stdout, format, args);
    va_end (args);
    return n;
}

// With fortification on, the C library's headers turn printf calls into these _chk forms, which
// would slip past the plain replacements. The flag is passed on so that the library's checks stay
// as the caller asked.
extern "C" int __vfprintf_chk (FILE* stream, int flag, const char* format, va_list args)
{
    note (&Counters::outputs);
    return real<VfprintfChkFn> (vfprintfChk) (stream, flag, format, args);
}

extern "C" int __vprintf_chk (int flag, const char* format, va_list args)
{
    note (&Counters::outputs);
    return real<VfprintfChkFn> (vfprintfChk) (stdout, flag, format, args);
}

extern "C" int __fprintf_chk (FILE* stream, int flag, const char* format, ...)
{
    note (&Counters::outputs);
    va_list args;
    va_start (args, format);
    const auto n = real<VfprintfChkFn> (vfprintfChk) (stream, flag, format, args);
    va_end (args);
    return n;
}

// Joins the same route as fprintf above, ending in the real __vfprintf_chk with stdout as the
// stream.
extern "C" int __printf_chk (int flag, const char* format, ...)
{
    note (&Counters::outputs);
    va_list args;
    va_start (args, format);
    const auto n = real<VfprintfChkFn> (vfprintfChk) (stdout, flag, format, args);
    va_end (args);
    return n;
}

#if !VIRODAD_SANITIZED
// Adds no note: std::malloc is the replacement above, which counts.
void* operator new (std::size_t size)
{
    // operator new must return a non-null pointer even for size 0, while malloc (0) may return
    // null, which would be taken here for a failure.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Goes through the single-object form, so an array is one allocation however many elements it has.
void* operator new[] (std::size_t size)
{
    return ::operator new (size);
}

// Hands a failed malloc back as null, since this form must not throw.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc (size == 0 ? 1 : size);
}

// The compiler picks this form for types aligned more strictly than plain new guarantees, such as
// alignas (64).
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

// All the delete forms end in the one free. Both malloc and __libc_memalign take from the same
// allocator, so the form used does not matter to the release.
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
// The size is a hint that free does not need.
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
// The alignment is ignored too: aligned blocks need no release function of their own.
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
// The nothrow forms are what the compiler calls when a constructor throws inside new
// (std::nothrow), to give the memory back.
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
