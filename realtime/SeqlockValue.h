#pragma once

#include "realtime/SeqlockCell.h"

#include <atomic>
#include <cstdint>

namespace Virodad
{
// One value that a single writer (the audio thread) replaces whole and any
// reader copies whole, so fields that must agree are read together.
// Hand-off: the writer makes the version odd, stores the words (release),
// then stores the next even version (release); a reader accepts a copy whose
// version was even and unchanged across it, retrying a few times and else
// keeping the copy it had. Retire rule: nothing is freed; the value lives as
// long as its owner. Never blocks, never allocates.
template <typename T> class SeqlockValue
{
public:
    void store (const T& value) noexcept
    {
        const auto v = version.load (std::memory_order_relaxed);
        version.store (v + 1, std::memory_order_relaxed);
        cell.store (value); // release stores: after the odd version for any reader that sees them
        version.store (v + 2, std::memory_order_release);
    }

    // False (and `out` untouched) when every try raced a write.
    bool tryLoad (T& out, int tries = 4) const noexcept
    {
        for (int i = 0; i < tries; ++i)
        {
            const auto before = version.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;
            auto copy = cell.load(); // acquire loads: the version below is read after them
            if (version.load (std::memory_order_relaxed) == before)
            {
                out = copy;
                return true;
            }
        }
        return false;
    }

    std::uint64_t getVersion() const noexcept { return version.load (std::memory_order_acquire); }

private:
    std::atomic<std::uint64_t> version{0};
    SeqlockCell<T> cell;
};
} // namespace Virodad
