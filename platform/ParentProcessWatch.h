#pragma once

// Stands in for OpenProcess (SYNCHRONIZE) and WaitForSingleObject on a parent
// process: a pidfd where the kernel has one, else polling with kill (pid, 0).

namespace Virodad::Platform
{
class ParentProcessWatch
{
public:
    enum class OpenResult
    {
        opened,
        noSuchProcess,
        failed
    };

    ParentProcessWatch() = default;
    ~ParentProcessWatch();
    ParentProcessWatch (const ParentProcessWatch&) = delete;
    ParentProcessWatch& operator= (const ParentProcessWatch&) = delete;

    OpenResult open (int pid);
    bool isOpen() const noexcept { return pid > 0; }

    // Waits up to timeoutMs; true once the process has ended.
    bool waitForExit (int timeoutMs);

private:
    int pid = 0;
    int pidFd = -1;
};
} // namespace Virodad::Platform
