/*
 * Opens a watch on a process id, preferring a pidfd, and lets a caller wait on it in slices. Where
 * pidfd_open is unavailable or fails for a reason other than ESRCH, only the id is kept and each
 * wait sleeps, then probes.
 */
#include "platform/ParentProcessWatch.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Virodad::Platform
{
ParentProcessWatch::~ParentProcessWatch()
{
    if (pidFd >= 0)
        ::close (pidFd);
}

ParentProcessWatch::OpenResult ParentProcessWatch::open (int processId)
{
    if (processId < 1)
        return OpenResult::failed;
#ifdef SYS_pidfd_open
    const auto fd = (int) ::syscall (SYS_pidfd_open, processId, 0);
    if (fd >= 0)
    {
        pid = processId;
        pidFd = fd;
        return OpenResult::opened;
    }
    if (errno == ESRCH)
        return OpenResult::noSuchProcess;
#endif
    // Signal 0 delivers nothing and only tests the target; EPERM still proves the process exists.
    if (::kill (processId, 0) == 0 || errno == EPERM)
    {
        pid = processId;
        return OpenResult::opened;
    }
    return errno == ESRCH ? OpenResult::noSuchProcess : OpenResult::failed;
}

bool ParentProcessWatch::waitForExit (int timeoutMs)
{
    if (pidFd >= 0)
    {
        pollfd entry{pidFd, POLLIN, 0};
        // A timeout gives 0 and an interrupted poll -1; both report "not ended yet".
        const auto ready = ::poll (&entry, 1, timeoutMs);
        return ready > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
    ::usleep ((useconds_t) timeoutMs * 1000);
    return ::kill (pid, 0) != 0 && errno == ESRCH;
}
} // namespace Virodad::Platform
