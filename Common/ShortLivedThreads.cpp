#include "Common/ShortLivedThreads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace Virodad::ShortLivedThreads
{
namespace
{
// Hand-off: a launch counts its thread in under the lock; the thread counts
// itself out under it after its work and wakes the waiters. Never freed, so
// a thread still running past the exit's wait finds them alive.
struct Running
{
    std::mutex lock;
    std::condition_variable ended;
    int count = 0;
};

Running& running()
{
    static auto* shared = new Running();
    return *shared;
}
} // namespace

void launch (std::function<void()> work)
{
    auto& r = running();
    {
        const std::lock_guard<std::mutex> held (r.lock);
        ++r.count;
    }
    const auto countOut = [&r]
    {
        {
            const std::lock_guard<std::mutex> held (r.lock);
            --r.count;
        }
        r.ended.notify_all();
    };
    // A detached thread rather than the framework's self-deleting one: that
    // one can delete itself, and the lock its starter still holds, before
    // the start returns when the work is short.
    try
    {
        std::thread ([countOut, work = std::move (work)]
        {
            work();
            countOut();
        }).detach();
    }
    catch (const std::system_error&)
    {
        countOut(); // no thread: nothing to wait for
    }
}

bool waitForAll (int timeoutMs)
{
    auto& r = running();
    std::unique_lock<std::mutex> held (r.lock);
    return r.ended.wait_for (held, std::chrono::milliseconds (timeoutMs), [&r] { return r.count == 0; });
}
} // namespace Virodad::ShortLivedThreads
