#pragma once

#include <array>
#include <cstddef>

// Transposed direct form II biquad for up to two channels:
// y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.
struct StereoBiquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    std::array<float, 2> s1{}, s2{};

    float process (int channel, float x) noexcept
    {
        auto& z1 = s1[(std::size_t)channel];
        auto& z2 = s2[(std::size_t)channel];
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void clear() noexcept
    {
        s1 = {};
        s2 = {};
    }
};

// Audio EQ Cookbook designs, computed in double precision.
namespace CookbookDesign
{
void designLowPass (StereoBiquad& f, double sampleRate, double hz, double q) noexcept;
void designHighPass (StereoBiquad& f, double sampleRate, double hz, double q) noexcept;
void designLowShelf (StereoBiquad& f, double sampleRate, double hz, double gainDb, double q) noexcept;
void designHighShelf (StereoBiquad& f, double sampleRate, double hz, double gainDb, double q) noexcept;
} // namespace CookbookDesign
