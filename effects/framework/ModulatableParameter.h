#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

// The values of one parameter across a block, filled by the modulator engine:
// pointCount equally spaced instants, already mapped to the parameter's range.
struct ParameterRamp
{
    static constexpr int maxPoints = 33;

    bool active = false;
    int32_t pointCount = 0;
    std::array<float, maxPoints> points{};

    bool usable() const noexcept { return active && pointCount > 1; }
};

// One entry of an effect's modulatable-parameter table. The engine writes the
// live value through `value`; the table position is the parameter's index.
struct ModulatableParameter
{
    enum Flags : int32_t
    {
        linear = 0,
        logarithmic = 1
    };

    juce::String id;
    float* value = nullptr;
    float minimum = 0.0f;
    float maximum = 1.0f;
    ParameterRamp* ramp = nullptr; // null for MIDI effects
    int32_t flags = linear;

    // The live value for a normalised 0..1 position, with this entry's mapping.
    float mapNormalised (float normalised) const noexcept;
};

// Up to 256 modulation slots per processor; bit i stands for parameter i.
constexpr int maxModulatableParameters = 256;

struct ParameterBitSet
{
    std::array<uint64_t, maxModulatableParameters / 64> words{};

    void set (int i) noexcept { words[(size_t)(i >> 6)] |= (uint64_t)1 << (i & 63); }
    bool test (int i) const noexcept { return ((words[(size_t)(i >> 6)] >> (i & 63)) & 1u) != 0; }
    void clear() noexcept { words.fill (0); }
};

// The normalised value of each parameter that automation set this block, -1
// when none. The audio thread stores, the message thread loads (the knobs'
// modulation markers); each value is whole on its own, so relaxed order
// suffices and a stale one shows for one refresh. Lives with its processor.
struct ModulationValueTable
{
    std::array<std::atomic<float>, maxModulatableParameters> values;

    ModulationValueTable() noexcept { fill (-1.0f); }
    void fill (float v) noexcept
    {
        for (auto& x : values)
            x.store (v, std::memory_order_relaxed);
    }
    std::atomic<float>& operator[] (size_t i) noexcept { return values[i]; }
    const std::atomic<float>& operator[] (size_t i) const noexcept { return values[i]; }
    float load (size_t i) const noexcept { return values[i].load (std::memory_order_relaxed); }
    void store (size_t i, float v) noexcept { values[i].store (v, std::memory_order_relaxed); }
    auto begin() noexcept { return values.begin(); }
    auto end() noexcept { return values.end(); }
    auto begin() const noexcept { return values.begin(); }
    auto end() const noexcept { return values.end(); }
};
