#pragma once

#include "Common/PageRelease.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

// Whole pages mapped from the operating system, which hands them out zeroed
// and backed before this returns (so the audio thread never faults one in);
// nullptr when none are left.
void* allocateZeroPages (std::size_t bytes) noexcept;
void freeZeroPages (void* pages, std::size_t bytes) noexcept;
// Backs pages of allocateZeroPages now, whatever the setting below: for
// memory that every render longer than a few seconds writes whole anyway.
void backZeroPages (void* pages, std::size_t bytes) noexcept;
// Backs pages that another thread may be writing meanwhile: only where the
// kernel can without storing into them; otherwise they fault in at first write.
void backZeroPagesInUse (void* pages, std::size_t bytes) noexcept;

// While a batch is open (a headless load preparing every effect of a song),
// backZeroPages only notes the pages; backing the batch then backs all of
// them on `threads` threads at once and closes it, so the faults of hundreds
// of megabytes share the cores instead of running one ring after another.
// Pages freed while noted leave the batch. The preparing thread opens and
// backs it, and frees none of its pages while backing.
void openZeroPageBatch() noexcept;
void backZeroPageBatch (int threads) noexcept;

// Every mapping of allocateZeroPages not yet freed, for a process that ends
// and gives their pages back together (releasePages) before its teardown;
// valid while their owners live.
std::vector<Virodad::PageRange> liveZeroPages();

// Whether memory the audio path may write is backed (touched) where it is
// prepared: on by default. A process that only renders offline, with no
// deadline, turns it off: a page then faults in on the thread that first
// writes it, and pages never written cost nothing. Set before preparing.
void setPagesBackedWhenPrepared (bool backed) noexcept;
bool pagesBackedWhenPrepared() noexcept;

// Allocator for sample lines of seconds: sizing a std::vector with it makes
// no pass over the memory (default construction writes nothing), so a fresh
// line costs a mapping instead of megabytes of stores. The heap is bypassed
// because it zeroes reused blocks by hand.
template <typename T> struct ZeroPageAllocator
{
    static_assert (std::is_trivially_default_constructible_v<T>, "elements must need no constructor");
    using value_type = T;

    ZeroPageAllocator() noexcept = default;
    template <typename U> ZeroPageAllocator (const ZeroPageAllocator<U>&) noexcept {}

    T* allocate (std::size_t n)
    {
        if (n > (std::size_t)-1 / sizeof (T))
            throw std::bad_alloc();
        if (auto* p = allocateZeroPages (n * sizeof (T)))
            return static_cast<T*> (p);
        throw std::bad_alloc();
    }
    void deallocate (T* p, std::size_t n) noexcept { freeZeroPages (p, n * sizeof (T)); }

    // Value-initialising construction would store zeros the pages already hold.
    template <typename U> void construct (U* p) noexcept { ::new (static_cast<void*> (p)) U; }
    template <typename U, typename... Args> void construct (U* p, Args&&... args)
    {
        ::new (static_cast<void*> (p)) U (static_cast<Args&&> (args)...);
    }

    template <typename U> bool operator== (const ZeroPageAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!= (const ZeroPageAllocator<U>&) const noexcept { return false; }
};
