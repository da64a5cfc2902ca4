/*
 * Starts a command in a process group of its own with its standard streams on /dev/null, then
 * polls it and ends it by pid. Only isRunning() reaps the child and records its exit code;
 * waitForExit() repeats it until a deadline. kill() just sends signals, so a wait must follow it,
 * as in the destructor. Once a start has succeeded, further starts on the object are refused.
 */
#include "ml/stems/DetachedChild.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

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
    std::vector<std::string> args, env;
    for (const auto& a : command)
        args.push_back (a.toStdString());
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    {
        const std::string entry (*e);
        // An inherited entry whose key is in extra is dropped, so the child sees one value for it.
        // "PATH=/bin" is compared as "PATH", case-sensitively.
        if (!extra.getAllKeys().contains (juce::String (entry.substr (0, entry.find ('='))), false))
            env.push_back (entry);
    }
    for (const auto& key : extra.getAllKeys())
        env.push_back ((key + "=" + extra[key]).toStdString());
    // These arrays point into args and env, which must stay unchanged until the spawn; each ends
    // with a null pointer.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init (&attr);
    // Group 0 makes the child the leader of a new group numbered by its pid, which is why kill()
    // can signal -pid.
    posix_spawnattr_setpgroup (&attr, 0);
    sigset_t defaults, none;
    sigemptyset (&defaults);
    sigaddset (&defaults, SIGTERM);
    sigaddset (&defaults, SIGINT);
    sigaddset (&defaults, SIGPIPE);
    sigemptyset (&none);
    posix_spawnattr_setsigdefault (&attr, &defaults);
    posix_spawnattr_setsigmask (&attr, &none);
    posix_spawnattr_setflags (&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = -1;
    const int rc = ::posix_spawn (&child, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attr);
    if (rc != 0)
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
        // After reaping, the system may reuse the pid, so ended blocks any later signal or wait.
        ended = true;
        // A signal death reads as 128 plus its number: SIGKILL, 9, gives 137.
        code = WIFEXITED (status) ? WEXITSTATUS (status) : (WIFSIGNALED (status) ? 128 + WTERMSIG (status) : -1);
        return false;
    }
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
