#include "platform/CrashGuard.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <sys/mman.h>

namespace Virodad::Platform
{
namespace
{
constexpr int guardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr size_t alternateStackBytes = 256 * 1024;

struct sigaction previousActions[4];
std::atomic<bool> installed{false};

// Unmaps a thread's alternate stack when the thread ends. A pthread key
// rather than a thread_local destructor: registering one of those on a
// thread's first guarded call allocates, and that call may be on the audio
// thread. Low key numbers keep their values without any allocation.
pthread_key_t stackKey;
bool stackKeyMade = false;

void releaseAlternateStack (void* stack)
{
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack (&off, nullptr);
    munmap (stack, alternateStackBytes);
}

// Trivially destructible, so the thread_local needs no exit registration.
struct ThreadGuard
{
    sigjmp_buf jump;
    volatile sig_atomic_t armed = 0;
    volatile sig_atomic_t lastSignal = 0;
    void* stack = nullptr;

    bool ensureAlternateStack() noexcept
    {
        if (stack != nullptr)
            return true;
        void* memory = mmap (nullptr, alternateStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return false;
        stack_t alternate{};
        alternate.ss_sp = memory;
        alternate.ss_size = alternateStackBytes;
        if (sigaltstack (&alternate, nullptr) != 0)
        {
            munmap (memory, alternateStackBytes);
            return false;
        }
        stack = memory;
        if (stackKeyMade)
            pthread_setspecific (stackKey, memory);
        return true;
    }
};

thread_local ThreadGuard threadGuard;

int slotOf (int signalNumber) noexcept
{
    for (int i = 0; i < 4; ++i)
        if (guardedSignals[i] == signalNumber)
            return i;
    return -1;
}

void onFault (int signalNumber, siginfo_t* info, void* context)
{
    auto& guard = threadGuard;
    if (guard.armed != 0)
    {
        guard.armed = 0;
        guard.lastSignal = signalNumber;
        siglongjmp (guard.jump, signalNumber);
    }

    // Not ours: hand the fault to the handler that was there before us.
    const int slot = slotOf (signalNumber);
    if (slot < 0)
        return;
    const auto& previous = previousActions[slot];
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
    {
        previous.sa_sigaction (signalNumber, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr)
    {
        previous.sa_handler (signalNumber);
        return;
    }
    // Default action: put it back and let the fault happen again (a
    // hardware fault re-executes; a sent signal is raised once more).
    sigaction (signalNumber, &previous, nullptr);
    if (info == nullptr || info->si_code <= 0)
        raise (signalNumber);
}

void installHandlers() noexcept
{
    stackKeyMade = pthread_key_create (&stackKey, releaseAlternateStack) == 0;

    struct sigaction action;
    std::memset (&action, 0, sizeof (action));
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset (&action.sa_mask);
    for (int i = 0; i < 4; ++i)
        sigaction (guardedSignals[i], &action, &previousActions[i]);
    installed.store (true);
}
} // namespace

void installCrashGuard() noexcept
{
    // pthread_once makes a racing caller wait until the handlers are in.
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    if (!installed.load())
        pthread_once (&once, installHandlers);
}

GuardOutcome runGuarded (void (*call) (void*), void* context) noexcept
{
    installCrashGuard();
    auto& guard = threadGuard;
    guard.ensureAlternateStack();

    // Nested guarded calls keep the outer jump point: an inner fault is the
    // outer call's fault too.
    if (guard.armed != 0)
    {
        try
        {
            call (context);
            return GuardOutcome::returned;
        }
        catch (...)
        {
            return GuardOutcome::threw;
        }
    }

    // The signal mask is saved so a jump out of the handler unblocks the signal.
    if (sigsetjmp (guard.jump, 1) != 0)
        return GuardOutcome::signalled;

    guard.armed = 1;
    GuardOutcome outcome = GuardOutcome::returned;
    try
    {
        call (context);
    }
    catch (...)
    {
        outcome = GuardOutcome::threw;
    }
    guard.armed = 0;
    return outcome;
}

int lastGuardedSignal() noexcept
{
    return threadGuard.lastSignal;
}
} // namespace Virodad::Platform
