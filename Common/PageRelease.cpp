#include "Common/PageRelease.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Virodad
{
namespace
{
void releaseWholePages (const PageRange& range) noexcept
{
#if defined(_WIN32)
    (void)range;
#else
    static const auto pageSize = (std::uintptr_t)sysconf (_SC_PAGESIZE);
    const auto start = (std::uintptr_t)range.start;
    const auto from = (start + pageSize - 1) / pageSize * pageSize;
    const auto to = (start + range.bytes) / pageSize * pageSize;
    if (range.start != nullptr && to > from)
        madvise ((void*)from, to - from, MADV_DONTNEED);
#endif
}
} // namespace

void releasePages (const std::vector<PageRange>& ranges, int threads) noexcept
{
    // Hand-off: the helpers only read `ranges`, which the caller keeps until they are joined here.
    std::atomic<std::size_t> next{0};
    auto release = [&ranges, &next]
    {
        for (std::size_t i = next.fetch_add (1); i < ranges.size(); i = next.fetch_add (1))
            releaseWholePages (ranges[i]);
    };
    std::vector<std::thread> helpers;
    try
    {
        for (int t = 1; t < std::min<int> (threads, (int)ranges.size()); ++t)
            helpers.emplace_back (release);
    }
    catch (...)
    {
        // Fewer helpers: this thread releases the rest.
    }
    release();
    for (auto& helper : helpers)
        helper.join();
}
} // namespace Virodad
