/*
 * Tells the kernel through madvise to drop page contents, one range per work item; on Windows it
 * does nothing.
 */
#include "Common/PageRelease.h"
#include "Common/SpreadOverThreads.h"

#include <cstdint>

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
    // The start rounds up and the end down: with 4096-byte pages, 10000 bytes from address 5000
    // release only 8192 to 12288. A range holding no whole page gives to <= from.
    const auto from = (start + pageSize - 1) / pageSize * pageSize;
    const auto to = (start + range.bytes) / pageSize * pageSize;
    if (range.start != nullptr && to > from)
        madvise ((void*)from, to - from, MADV_DONTNEED);
#endif
}
} // namespace

void releasePages (const std::vector<PageRange>& ranges, int threads) noexcept
{
    spreadOverThreads (ranges.size(), threads, [&ranges] (std::size_t i) { releaseWholePages (ranges[i]); });
}
} // namespace Virodad
