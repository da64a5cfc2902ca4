#pragma once

// Mixers for state fingerprints. Only bit patterns count, so a signed and an
// unsigned integer with the same bits hash alike.

#include <juce_core/juce_core.h>

#include <cstring>
#include <type_traits>

namespace VirodadStore
{
inline void hashCombine (juce::uint64& seed, juce::uint64 value) noexcept
{
    juce::uint64 h = 0xcbf29ce484222325ull;

    for (int byte = 0; byte < 8; ++byte)
    {
        h ^= (value >> (8 * byte)) & 0xffu;
        h *= 0x100000001b3ull;
    }

    seed ^= h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

// Any other integer: widened to 64 bits (sign-extended when signed), then its bits.
template <typename Integer>
requires (std::is_integral_v<Integer> &&
          !std::is_same_v<Integer, juce::uint64>) void hashCombine (juce::uint64& seed, Integer value) noexcept
{
    if constexpr (std::is_signed_v<Integer>)
        hashCombine (seed, (juce::uint64) (juce::int64)value);
    else
        hashCombine (seed, (juce::uint64)value);
}

// -0.0 and +0.0 hash alike; a NaN keeps its bit pattern.
inline void hashCombineDouble (juce::uint64& seed, double value) noexcept
{
    if (value == 0.0)
        value = 0.0;

    juce::uint64 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    hashCombine (seed, bits);
}
} // namespace VirodadStore
