/*
 * Starts one child process, polls it without blocking and can kill its whole group. The pid is
 * never cleared, so an object starts at most one child successfully. Every wait goes through
 * isRunning, which reaps the child and records its end.
 */
#include "Common/DetachedChild.h"

#include "Common/ChildSpawn.h"

#include <csignal>
#include <sys/wait.h>

namespace Virodad
{
DetachedChild::~DetachedChild()
{
    if (pid > 0 && !ended)
    {
        kill();
        waitForExit (5000);
    }
}

bool DetachedChild::start (const juce::StringArray& command, const juce::StringPairArray& extra)
{
    if (pid > 0 || command.isEmpty() || command[0].isEmpty())
        return false;
    const pid_t child = spawnInOwnProcessGroup (command, extra, -1);
    if (child < 0)
        return false;
    pid = child;
    return true;
}

bool DetachedChild::isRunning()
{
    if (pid <= 0 || ended)
        return false;
    int status = 0;
    const auto r = ::waitpid (pid, &status, WNOHANG);
    if (r == pid)
    {
        // Once reaped, the pid may be reused by the system; this flag keeps later calls from
        // signalling or waiting on it.
        ended = true;
        code = exitCodeOfWaitStatus (status);
        return false;
    }
    // A failed wait also counts as ended, with the code left at -1.
    if (r < 0)
    {
        ended = true;
        return false;
    }
    return true;
}

void DetachedChild::kill()
{
    if (pid > 0 && !ended)
    {
        ::kill (-pid, SIGKILL);
        ::kill (pid, SIGKILL);
    }
}

bool DetachedChild::waitForExit (int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax (0, timeoutMs);
    while (isRunning())
    {
        if (juce::Time::getMillisecondCounter() >= until)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}
} // namespace Virodad
