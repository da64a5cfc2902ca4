#pragma once

#include <cstdint>

// The built-in instruments' random source: xorshift32 (13, 17, 5) on a state
// that is never zero, so voices and envelopes repeat exactly after prepare.
struct InstrumentRandom
{
    static constexpr std::uint32_t zeroReplacement = 0x6D2B79F5u;

    std::uint32_t state = zeroReplacement;

    InstrumentRandom() = default;
    explicit InstrumentRandom (std::uint32_t seed) noexcept : state (seed == 0 ? zeroReplacement : seed) {}

    static std::uint32_t step (std::uint32_t x) noexcept
    {
        if (x == 0)
            x = zeroReplacement;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }

    std::uint32_t nextBits() noexcept
    {
        state = step (state);
        return state;
    }

    // The new state read as a signed 32-bit integer times 2^-31.
    float nextBipolar() noexcept { return (float)((double)(std::int32_t)nextBits() * (1.0 / 2147483648.0)); }
};
