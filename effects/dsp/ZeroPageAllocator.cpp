#include "effects/dsp/ZeroPageAllocator.h"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace
{
std::atomic<bool> backedWhenPrepared{true};
} // namespace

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
    return p == MAP_FAILED ? nullptr : p;
#endif
}

void backZeroPages (void* pages, std::size_t bytes) noexcept
{
    if (pages == nullptr || bytes == 0)
        return;
#if defined(_WIN32)
    (void)pages; // committed by VirtualAlloc
#else
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
    if (madvise (pages, bytes, MADV_POPULATE_WRITE) == 0)
        return;
    // An older kernel: a store into each page (they hold zeros already).
    auto* bytesOf = static_cast<volatile char*> (pages);
    for (std::size_t at = 0; at < bytes; at += 4096)
        bytesOf[at] = 0;
#endif
}

void freeZeroPages (void* pages, std::size_t bytes) noexcept
{
    if (pages == nullptr)
        return;
#if defined(_WIN32)
    (void)bytes;
    VirtualFree (pages, 0, MEM_RELEASE);
#else
    munmap (pages, bytes == 0 ? 1 : bytes);
#endif
}
