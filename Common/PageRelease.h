#pragma once

#include <cstddef>
#include <vector>

namespace Virodad
{
struct PageRange
{
    const void* start = nullptr;
    std::size_t bytes = 0;
};

// Gives the whole pages inside each range back to the kernel, on up to
// `threads` threads at once: freeing hundreds of megabytes page by page is
// serial work for the thread that unmaps them (or for the process's exit),
// while separate ranges can be released side by side.
// The memory stays mapped and reads as zeros afterwards, so this is only for
// memory that nothing reads again; freeing it later costs little. Bytes that
// share a page with something else are left alone.
void releasePages (const std::vector<PageRange>& ranges, int threads) noexcept;
} // namespace Virodad
