#include "effects/dsp/ZeroLines.h"
#include "effects/dsp/ZeroPageAllocator.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace
{
constexpr std::size_t pageSize = 4096;

// Pages of the range the process holds in memory.
std::size_t residentPages (void* pages, std::size_t bytes)
{
    std::vector<unsigned char> map ((bytes + pageSize - 1) / pageSize);
    if (mincore (pages, bytes, map.data()) != 0)
        return 0;
    std::size_t n = 0;
    for (auto m : map)
        n += (m & 1u) != 0 ? 1u : 0u;
    return n;
}

// Allocation unbacked, as for a headless render.
struct UnbackedPages
{
    const bool was = pagesBackedWhenPrepared();
    UnbackedPages() { setPagesBackedWhenPrepared (false); }
    ~UnbackedPages() { setPagesBackedWhenPrepared (was); }
};
} // namespace

// Rings noted in an open batch stay unbacked until the batch is backed,
// then every one is, whichever thread backed it; one freed meanwhile leaves
// the batch (backing it would write into memory that is no longer ours),
// and a ring noted after the batch is backed is backed at once.
TEST (ZeroPageBatch, NotedPagesAreBackedTogetherAndFreedOnesLeaveTheBatch)
{
    const UnbackedPages unbacked;
    constexpr std::size_t bytes = 64 * pageSize;
    constexpr int rings = 12;
    std::vector<void*> pages;
    for (int i = 0; i < rings; ++i)
    {
        pages.push_back (allocateZeroPages (bytes));
        ASSERT_NE (pages.back(), nullptr);
        ASSERT_EQ (residentPages (pages.back(), bytes), 0u) << "allocated unbacked";
    }

    openZeroPageBatch();
    for (auto* p : pages)
        backZeroPages (p, bytes);
    for (auto* p : pages)
        EXPECT_EQ (residentPages (p, bytes), 0u) << "noted, not backed yet";

    // Freed while noted, and the address range handed out again unbacked.
    freeZeroPages (pages[3], bytes);
    pages[3] = allocateZeroPages (bytes);
    ASSERT_NE (pages[3], nullptr);

    backZeroPageBatch (4);
    for (int i = 0; i < rings; ++i)
        EXPECT_EQ (residentPages (pages[(size_t)i], bytes), i == 3 ? 0u : bytes / pageSize) << "ring " << i;

    // The batch is closed: backing is immediate again.
    backZeroPages (pages[3], bytes);
    EXPECT_EQ (residentPages (pages[3], bytes), bytes / pageSize);

    for (auto* p : pages)
        freeZeroPages (p, bytes);
}

// The mappings a process can give back before it ends are the live ones: a
// freed one is no longer listed (releasing it would zero memory that may be
// someone else's by then).
TEST (ZeroPageBatch, LiveMappingsAreListedUntilFreed)
{
    const UnbackedPages unbacked;
    const auto listed = [] (const void* pages, std::size_t bytes)
    {
        int found = 0;
        for (const auto& range : liveZeroPages())
            if (range.start == pages)
                found += range.bytes == bytes ? 1 : 100;
        return found;
    };
    std::vector<std::pair<void*, std::size_t>> held;
    for (const std::size_t bytes : {std::size_t{1}, pageSize, 3 * pageSize + 5, 100 * pageSize})
    {
        held.emplace_back (allocateZeroPages (bytes), bytes);
        ASSERT_NE (held.back().first, nullptr);
    }
    for (const auto& [pages, bytes] : held)
        EXPECT_EQ (listed (pages, bytes), 1) << bytes;

    freeZeroPages (held[1].first, held[1].second);
    freeZeroPages (held[3].first, held[3].second);
    EXPECT_EQ (listed (held[0].first, held[0].second), 1);
    EXPECT_EQ (listed (held[1].first, held[1].second), 0);
    EXPECT_EQ (listed (held[2].first, held[2].second), 1);
    EXPECT_EQ (listed (held[3].first, held[3].second), 0);
    freeZeroPages (held[0].first, held[0].second);
    freeZeroPages (held[2].first, held[2].second);
    EXPECT_EQ (listed (held[0].first, held[0].second), 0);
}

// A delay engine's lines carved from one block: each holds its own samples
// (none overlaps the next, whatever the lengths), a headless load's batch
// backs them with the others, and carving again after sound gives zeros.
TEST (ZeroLineBlock, LinesLieApartAreBackedWithTheBatchAndComeBackSilent)
{
    const UnbackedPages unbacked;
    const std::vector<std::size_t> lengths{1, 5, 17, 16, 1000, 4096, 3, 38873};
    std::vector<ZeroLine> lines (lengths.size());
    ZeroLineBlock block;

    openZeroPageBatch();
    block.carve (lines.data(), lengths.data(), lines.size());
    auto* first = reinterpret_cast<char*> (lines.front().data());
    const auto span = (std::size_t)(reinterpret_cast<char*> (lines.back().data() + lines.back().size()) - first);
    EXPECT_EQ (residentPages (first, span), 0u);
    backZeroPageBatch (2);
    EXPECT_EQ (residentPages (first, span), (span + pageSize - 1) / pageSize);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            ASSERT_EQ (lines[i].size(), lengths[i]);
            if (i > 0)
            {
                EXPECT_GE (lines[i].data(), lines[i - 1].data() + lines[i - 1].size()) << "line " << i;
            }
            for (std::size_t k = 0; k < lines[i].size(); ++k)
                ASSERT_EQ (lines[i][k], 0.0f) << "line " << i << " sample " << k;
        }
        // Every sample of every line written with its line's number: each reads back its own.
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (auto& sample : lines[i])
                sample = (float)(i + 1);
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (std::size_t k = 0; k < lines[i].size(); ++k)
                ASSERT_EQ (lines[i][k], (float)(i + 1)) << "line " << i << " sample " << k;
        block.carve (lines.data(), lengths.data(), lines.size());
    }
}
