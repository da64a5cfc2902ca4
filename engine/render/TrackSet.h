#pragma once

#include <cstdint>

// A set of the 128 track slots: bit i of the two words is slot i.
struct TrackSet
{
    uint64_t words[2] = {0, 0};

    void set (int i) noexcept
    {
        if ((unsigned)i < 128u)
            words[i >> 6] |= (uint64_t)1 << (i & 63);
    }

    void reset (int i) noexcept
    {
        if ((unsigned)i < 128u)
            words[i >> 6] &= ~((uint64_t)1 << (i & 63));
    }

    bool test (int i) const noexcept { return (unsigned)i < 128u && ((words[i >> 6] >> (i & 63)) & 1u) != 0; }
    bool any() const noexcept { return (words[0] | words[1]) != 0; }
    void clear() noexcept { words[0] = words[1] = 0; }

    bool operator== (const TrackSet&) const noexcept = default;
};
