#include "effects/dsp/ZeroPageAllocator.h"

#include "Common/SpreadOverThreads.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace
{
std::atomic<bool> backedWhenPrepared{true};

// The open batch: pages noted for backing, and every live mapping. Hand-off:
// the mutex guards them all; the backing threads read a list taken out of it,
// which nothing frees while they run (the backing thread waits for them).
struct PageBatch
{
    std::mutex mutex;
    bool open = false;
    std::vector<std::pair<char*, std::size_t>> pages;
    std::map<char*, std::size_t> live;
};

PageBatch& pageBatch()
{
    static PageBatch batch;
    return batch;
}

#if !defined(_WIN32)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
// Asks the kernel to back the pages without writing into them.
bool populateForWrite (void* pages, std::size_t bytes) noexcept
{
    return madvise (pages, bytes, MADV_POPULATE_WRITE) == 0;
}
#endif

// A store into each page (they hold zeros already).
void storeIntoEachPage (void* pages, std::size_t bytes) noexcept
{
    auto* bytesOf = static_cast<volatile char*> (pages);
    for (std::size_t at = 0; at < bytes; at += 4096)
        bytesOf[at] = 0;
}

void backNow (void* pages, std::size_t bytes) noexcept
{
#if defined(_WIN32)
    (void)pages; // committed by VirtualAlloc
    (void)bytes;
#else
    if (!populateForWrite (pages, bytes))
        storeIntoEachPage (pages, bytes); // an older kernel
#endif
}

// Several threads backing at once: each stores into its pages. The kernel
// runs concurrent populate calls on one process's memory one after another,
// while faults from stores run side by side.
void backNowBesideOthers (void* pages, std::size_t bytes) noexcept
{
#if defined(_WIN32)
    (void)pages;
    (void)bytes;
#else
    storeIntoEachPage (pages, bytes);
#endif
}
} // namespace

void openZeroPageBatch() noexcept
{
    auto& batch = pageBatch();
    const std::lock_guard<std::mutex> lock (batch.mutex);
    batch.open = true;
}

void backZeroPageBatch (int threads) noexcept
{
    auto& batch = pageBatch();
    std::vector<std::pair<char*, std::size_t>> pages;
    {
        const std::lock_guard<std::mutex> lock (batch.mutex);
        batch.open = false;
        pages.swap (batch.pages);
    }
    // Faults from stores cost more processor time than one populate call;
    // they win only when enough threads take them side by side.
    const bool shared = threads >= 4 && pages.size() > 1;
    Virodad::spreadOverThreads (pages.size(), threads, [&pages, shared] (std::size_t i)
    {
        if (shared)
            backNowBesideOthers (pages[i].first, pages[i].second);
        else
            backNow (pages[i].first, pages[i].second);
    });
}

void setPagesBackedWhenPrepared (bool backed) noexcept { backedWhenPrepared.store (backed); }
bool pagesBackedWhenPrepared() noexcept { return backedWhenPrepared.load (std::memory_order_relaxed); }

void* allocateZeroPages (std::size_t bytes) noexcept
{
    if (bytes == 0)
        bytes = 1;
#if defined(_WIN32)
    return VirtualAlloc (nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    // Populated here, on the preparing thread: a page first touched by the
    // audio thread would be a page fault (a kernel allocation) mid-render.
    const int populate = pagesBackedWhenPrepared() ? MAP_POPULATE : 0;
    void* p = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto& batch = pageBatch();
    const std::lock_guard<std::mutex> lock (batch.mutex);
    try
    {
        batch.live.emplace (static_cast<char*> (p), bytes);
    }
    catch (...)
    {
        // Not listed: its pages are freed with it instead of before.
    }
    return p;
#endif
}

std::vector<Virodad::PageRange> liveZeroPages()
{
    auto& batch = pageBatch();
    const std::lock_guard<std::mutex> lock (batch.mutex);
    std::vector<Virodad::PageRange> ranges;
    ranges.reserve (batch.live.size());
    for (const auto& [pages, bytes] : batch.live)
        ranges.push_back ({pages, bytes});
    return ranges;
}

void backZeroPages (void* pages, std::size_t bytes) noexcept
{
    if (pages == nullptr || bytes == 0)
        return;
    auto& batch = pageBatch();
    {
        const std::lock_guard<std::mutex> lock (batch.mutex);
        if (batch.open)
        {
            try
            {
                batch.pages.emplace_back (static_cast<char*> (pages), bytes);
                return;
            }
            catch (...)
            {
                // No room to note them: backed now.
            }
        }
    }
    backNow (pages, bytes);
}

void backZeroPagesInUse (void* pages, std::size_t bytes) noexcept
{
#if defined(_WIN32)
    (void)pages; // committed by VirtualAlloc
    (void)bytes;
#else
    if (pages != nullptr && bytes > 0)
        populateForWrite (pages, bytes);
#endif
}

void freeZeroPages (void* pages, std::size_t bytes) noexcept
{
    if (pages == nullptr)
        return;
    {
        auto& batch = pageBatch();
        const std::lock_guard<std::mutex> lock (batch.mutex);
        auto* from = static_cast<char*> (pages);
        auto* to = from + std::max<std::size_t> (bytes, 1);
        batch.pages.erase (std::remove_if (batch.pages.begin(), batch.pages.end(),
                                           [from, to] (const auto& noted) { return noted.first >= from && noted.first < to; }),
                           batch.pages.end());
        batch.live.erase (from);
    }
#if defined(_WIN32)
    (void)bytes;
    VirtualFree (pages, 0, MEM_RELEASE);
#else
    munmap (pages, bytes == 0 ? 1 : bytes);
#endif
}
