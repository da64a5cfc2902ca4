#pragma once

#include <array>

// A monotone cubic (Fritsch-Carlson) through up to four points with rising
// x: the one curve of the velocity-curve editor and its processor. Values
// are limited to 0..1. Any thread; no allocation.
struct MonotoneCubic
{
    static constexpr int maxPoints = 4;
    std::array<float, maxPoints> xs{}, ys{}, tangents{};
    int count = 0;

    void build (const float* x, const float* y, int n) noexcept;
    float operator() (float u) const noexcept;
};
