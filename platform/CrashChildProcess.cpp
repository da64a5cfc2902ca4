/*
 * Launches a helper from a crashed process and waits for it over a pipe. startCrashChild passes
 * the pipe's write end to the helper as a number among its arguments, the helper calls
 * signalCrashedProcess with it, and waitForCrashChild watches the read end.
 */
#include "platform/CrashChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace Virodad::Platform
{
namespace
{
long monotonicMs() noexcept
{
    timespec t{};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (long) t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void writeDecimal (char* out, int value) noexcept
{
    // Digits come out lowest first and are then reversed: 42 is stored as 2, 4 and written as
    // "42". The do-while makes 0 give "0". Values must not be negative.
    char digits[16];
    int n = 0;
    do
    {
        digits[n++] = (char) ('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 15);
    int i = 0;
    while (n > 0)
        out[i++] = digits[--n];
    out[i] = 0;
}
} // namespace

CrashChild startCrashChild (const char* const* arguments) noexcept
{
    CrashChild child;
    int fds[2];
    if (pipe2 (fds, O_CLOEXEC) != 0)
        return child;

    char fdText[16];
    writeDecimal (fdText, fds[1]);
    const char* argv[32];
    int argc = 0;
    argv[argc++] = "/proc/self/exe";
    // Stopping at 31 keeps the last slot for the null, so at most 30 arguments pass and later ones
    // are dropped.
    for (int i = 0; arguments[i] != nullptr && argc < 31; ++i)
        argv[argc++] = std::strcmp (arguments[i], "@READY_FD@") == 0 ? fdText : arguments[i];
    argv[argc] = nullptr;

    // Not fork(): its atfork handlers take the allocator's locks, which a crashed thread may hold.
    const long pid = syscall (SYS_clone, (unsigned long) SIGCHLD, 0UL, 0UL, 0UL, 0UL);
    if (pid == 0)
    {
        // The handled signal is blocked here and execve would keep it so.
        sigset_t none;
        sigemptyset (&none);
        sigprocmask (SIG_SETMASK, &none, nullptr);
        // Both ends were made close-on-exec; only the write end is to survive execve.
        fcntl (fds[1], F_SETFD, 0);
        // /proc/self/exe is the running program's file even when it was replaced on disk since.
        execve ("/proc/self/exe", const_cast<char* const*> (argv), environ);
        _exit (127);
    }
    // While this copy stayed open, a helper that died without writing would never show up as a
    // hang-up.
    close (fds[1]);
    if (pid < 0)
    {
        close (fds[0]);
        return child;
    }
    child.pid = (int) pid;
    child.readyFd = fds[0];
    return child;
}

bool waitForCrashChild (CrashChild& child, int timeoutMs) noexcept
{
    if (child.readyFd < 0)
        return false;
    const long deadline = monotonicMs() + timeoutMs;
    bool ready = false;
    for (;;)
    {
        // Recomputed after each interruption: 300 ms into a 2000 ms wait, poll gets 1700.
        const long left = deadline - monotonicMs();
        if (left <= 0)
            break;
        pollfd p{child.readyFd, POLLIN, 0};
        const int n = poll (&p, 1, (int) left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0)
        {
            // poll also returns for a hang-up; read then gives 0 bytes and ready stays false.
            char byte = 0;
            ready = read (child.readyFd, &byte, 1) == 1;
        }
        break;
    }
    close (child.readyFd);
    child.readyFd = -1;
    return ready;
}

void signalCrashedProcess (int readyFd) noexcept
{
    if (readyFd < 0)
        return;
    const char byte = 1;
    [[maybe_unused]] const auto written = write (readyFd, &byte, 1);
    close (readyFd);
}
} // namespace Virodad::Platform
