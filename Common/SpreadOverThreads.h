#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace Virodad
{
// Runs `work (i)` for every i below `count`, each once, on this thread and up
// to `threads - 1` helpers that take the next index as they come free.
// Hand-off: the helpers only call `work`, which the caller keeps alive; all of
// them are joined before this returns. A helper that cannot start leaves its
// share to the others.
template <typename Work> void spreadOverThreads (std::size_t count, int threads, Work&& work) noexcept
{
    std::atomic<std::size_t> next{0};
    auto take = [&work, &next, count]
    {
        for (std::size_t i = next.fetch_add (1); i < count; i = next.fetch_add (1))
            work (i);
    };
    std::vector<std::thread> helpers;
    try
    {
        for (int t = 1; t < std::min<long long> (threads, (long long)count); ++t)
            helpers.emplace_back (take);
    }
    catch (...)
    {
    }
    take();
    for (auto& helper : helpers)
        helper.join();
}
} // namespace Virodad
