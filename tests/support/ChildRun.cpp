/*
 * Starts a program with fork and execve, polls for its end until a deadline, and reports how it
 * ended. runChild joins the two steps and sends both output streams to temporary files, read only
 * after the wait, so a child that writes a lot can't block on a full pipe. A pid from startChild
 * should go to waitChild once, which also reaps the process.
 */
#include "support/ChildRun.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace VirodadTest
{
pid_t startChild (const juce::StringArray& programAndArgs, const juce::File& outputFile,
                  const juce::StringPairArray& extraEnvironment, const juce::File& errorFile)
{
    std::vector<std::string> storage;
    for (const auto& a : programAndArgs)
        storage.push_back (a.toStdString());
    // These are bare pointers into storage, so storage must be filled first; a later push_back
    // could move the strings.
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);
    const auto outPath = outputFile.getFullPathName().toStdString();
    const auto errPath = errorFile.getFullPathName().toStdString();

    // Everything the child needs is made before the fork: the child of a threaded process may only exec.
    std::vector<std::string> environmentStorage;
    for (char** e = environ; *e != nullptr; ++e)
    {
        // Inherited entries that extraEnvironment also names are left out, so the child doesn't
        // see the same variable twice.
        const juce::String entry (*e);
        if (!extraEnvironment.containsKey (entry.upToFirstOccurrenceOf ("=", false, false)))
            environmentStorage.push_back (*e);
    }
    for (const auto& key : extraEnvironment.getAllKeys())
        environmentStorage.push_back ((key + "=" + extraEnvironment[key]).toStdString());
    std::vector<char*> envp;
    for (auto& s : environmentStorage)
        envp.push_back (s.data());
    envp.push_back (nullptr);

    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int out = outPath.empty() ? open ("/dev/null", O_WRONLY) : open (outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0)
        dup2 (out, 1);
    if (!errPath.empty())
        if (const int errFd = open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); errFd >= 0)
            dup2 (errFd, 2);
    // execve does no PATH search, so the first argument must be a path to the program.
    execve (argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and buffered output copied
    // from the parent.
    _exit (127);
}

ChildExit waitChild (pid_t pid, int timeoutMs)
{
    ChildExit result;
    // waitpid would take -1 as any child, so a failed start returns the defaults.
    if (pid < 0)
        return result;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    int status = 0;
    for (;;)
    {
        const auto done = waitpid (pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            result.timedOut = true;
            kill (pid, SIGKILL);
            // Reaps the killed child; signal stays 0, so callers must look at timedOut.
            waitpid (pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    if (WIFEXITED (status))
    {
        result.exited = true;
        result.code = WEXITSTATUS (status);
    }
    else if (WIFSIGNALED (status))
    {
        result.signal = WTERMSIG (status);
    }
    return result;
}

ChildExit runChild (const juce::StringArray& programAndArgs, int timeoutMs,
                    const juce::StringPairArray& extraEnvironment)
{
    const juce::TemporaryFile output, error;
    auto result = waitChild (startChild (programAndArgs, output.getFile(), extraEnvironment, error.getFile()), timeoutMs);
    result.output = output.getFile().loadFileAsString();
    result.error = error.getFile().loadFileAsString();
    return result;
}
} // namespace VirodadTest
