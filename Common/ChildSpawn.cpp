/*
 * Starts a child process with posix_spawn and translates its wait status. The arguments and the
 * merged environment are first copied into strings, then file actions and attributes describe how
 * the child is set up before its program runs. The caller keeps ownership of the output descriptor
 * and has to wait for the returned pid.
 */
#include "Common/ChildSpawn.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace Virodad
{
namespace
{
// Inherited entries whose name is in the extra set are dropped first, so no name appears twice.
// Names are compared with case.
std::vector<std::string> mergedEnvironment (const juce::StringPairArray& extra)
{
    std::vector<std::string> result;
    const auto keys = extra.getAllKeys();
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    {
        const std::string entry (*e);
        if (!keys.contains (juce::String (entry.substr (0, entry.find ('='))), false))
            result.push_back (entry);
    }
    for (const auto& key : keys)
        result.push_back ((key + "=" + extra[key]).toStdString());
    return result;
}
} // namespace

pid_t spawnInOwnProcessGroup (const juce::StringArray& command, const juce::StringPairArray& extraEnvironment,
                              int outputFd)
{
    if (command.isEmpty() || command[0].isEmpty())
        return -1;

    std::vector<std::string> args;
    for (const auto& a : command)
        args.push_back (a.toStdString());
    auto env = mergedEnvironment (extraEnvironment);
    // These pointers refer into args and env, which must stay unchanged until the spawn call
    // returns.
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
    if (outputFd >= 0)
    {
        posix_spawn_file_actions_adddup2 (&actions, outputFd, 1);
        posix_spawn_file_actions_adddup2 (&actions, outputFd, 2);
    }
    else
    {
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    }

    posix_spawnattr_t attr;
    posix_spawnattr_init (&attr);
    // Group 0 means a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup (&attr, 0);
    // Ignored signals and the signal mask would otherwise be inherited, and the child might not
    // react to SIGTERM.
    sigset_t defaults, none;
    sigemptyset (&defaults);
    sigaddset (&defaults, SIGTERM);
    sigaddset (&defaults, SIGINT);
    sigaddset (&defaults, SIGPIPE);
    sigemptyset (&none);
    posix_spawnattr_setsigdefault (&attr, &defaults);
    posix_spawnattr_setsigmask (&attr, &none);
    // Without its flag, each of the settings above would be disregarded.
    posix_spawnattr_setflags (&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    // No PATH search takes place, so the command has to name the program by its path.
    const int rc = ::posix_spawn (&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attr);
    return rc == 0 ? pid : -1;
}

// A child killed by signal 9 gives 137.
int exitCodeOfWaitStatus (int status)
{
    if (WIFEXITED (status))
        return WEXITSTATUS (status);
    if (WIFSIGNALED (status))
        return 128 + WTERMSIG (status);
    return -1;
}
} // namespace Virodad
