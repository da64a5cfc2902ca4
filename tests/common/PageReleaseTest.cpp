/*
 * Checks which pages releasePages gives back to the system. Each case maps fresh memory, fills it
 * with a known non-zero pattern, releases some byte ranges and then looks at all 64 pages. The
 * test works out for itself which pages lie wholly inside a range; those must be gone and read as
 * zeros, the others must still hold the pattern.
 */
#include "Common/PageRelease.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace
{
constexpr std::size_t pageSize = 4096;

bool resident (const char* page)
{
    // mincore writes one status byte per page, and its lowest bit tells whether the page is in
    // memory.
    unsigned char state = 0;
    return mincore (const_cast<char*> (page), pageSize, &state) == 0 && (state & 1u) != 0;
}

// A byte no page holds after a release: which page and where in it.
char pattern (std::size_t at) { return (char)(1 + at % 251); }
} // namespace

// Only whole pages inside a range go back (read as zeros, no longer resident);
// a page a range only partly covers keeps every byte, so memory beside a
// buffer is never lost; many ranges on several threads release like one.
TEST (PageRelease, WholePagesInsideEachRangeGoBackAndPartPagesKeepTheirBytes)
{
    constexpr std::size_t pages = 64;
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::size_t, std::size_t>> ranges; // byte offset, length
        int threads;
    };
    const std::vector<Case> cases{
        {"aligned pages", {{4 * pageSize, 8 * pageSize}}, 1},
        {"start and end mid-page", {{4 * pageSize + 100, 8 * pageSize}}, 2},
        {"less than a page", {{10 * pageSize + 8, pageSize - 16}}, 1},
        {"one page exactly at the end", {{(pages - 1) * pageSize, pageSize}}, 1},
        {"empty and null ranges", {{0, 0}, {~std::size_t{0}, 0}}, 3},
        {"many ranges on more threads", {{0, 3 * pageSize}, {5 * pageSize + 1, 4 * pageSize}, {20 * pageSize, 2 * pageSize},
                                         {30 * pageSize, 20 * pageSize - 5}, {52 * pageSize - 7, 3 * pageSize}},
         8},
    };
    for (const auto& c : cases)
    {
        auto* memory = static_cast<char*> (
            mmap (nullptr, pages * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE (memory, MAP_FAILED);
        // Writing also brings the pages into memory, without which "not resident" would prove
        // nothing. The pattern runs from 1 to 251, so a kept byte cannot pass for a zeroed one.
        for (std::size_t at = 0; at < pages * pageSize; ++at)
            memory[at] = pattern (at);

        std::vector<Virodad::PageRange> ranges;
        std::vector<bool> released (pages, false);
        for (const auto& [offset, length] : c.ranges)
        {
            // This offset marks the null range: the table's length is ignored and a null pointer
            // with a length of four pages is passed instead, so no page is expected to go.
            if (offset == ~std::size_t{0})
            {
                ranges.push_back ({nullptr, pageSize * 4});
                continue;
            }
            ranges.push_back ({memory + offset, length});
            // The start is rounded up and the end down. Offset 4 pages + 100 with a length of 8
            // pages ends at 12 pages + 100, so pages 5 to 11 are released and the partly covered 4
            // and 12 stay. An empty range fails the condition at once.
            for (std::size_t p = (offset + pageSize - 1) / pageSize; (p + 1) * pageSize <= offset + length; ++p)
                released[p] = true;
        }
        Virodad::releasePages (ranges, c.threads);

        for (std::size_t p = 0; p < pages; ++p)
        {
            const char* page = memory + p * pageSize;
            if (released[p])
            {
                // Residency has to be asked before the bytes are compared, because reading a
                // released page brings it back into memory.
                EXPECT_FALSE (resident (page)) << c.name << ": page " << p;
                std::vector<char> zeros (pageSize, 0);
                EXPECT_EQ (std::memcmp (page, zeros.data(), pageSize), 0) << c.name << ": page " << p;
                continue;
            }
            bool same = true;
            for (std::size_t at = p * pageSize; at < (p + 1) * pageSize; ++at)
                same = same && memory[at] == pattern (at);
            EXPECT_TRUE (same) << c.name << ": page " << p << " lost bytes outside every range";
        }
        munmap (memory, pages * pageSize);
    }
}
