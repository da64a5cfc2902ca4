#pragma once

#include <array>

// The random scratches and dust of the vinyl visualizer's record: equal
// seeds give equal layouts. Message thread.
struct VinylLayout
{
    struct Scratch
    {
        float angle = 0.0f, innerRadius = 0.0f, outerRadius = 0.0f, wobble = 0.0f, level = 0.0f, phase = 0.0f;
    };
    struct Speck
    {
        float angle = 0.0f, radius = 0.0f, size = 0.0f, alpha = 0.0f;
    };

    int seed = 0;
    std::array<Scratch, 9> scratches{};
    std::array<Speck, 48> dust{};

    VinylLayout() { reseed (1); }
    void reseed (int newSeed);
};
