#pragma once

#include <array>
#include <bitset>

// Per-processor automation overrides of built-in device parameters: one
// override value per addressed parameter (-1 = the parameter follows its own
// value) and the marks of the parameters automated in this block and the
// one before. Held by each built-in effect processor; the block render marks,
// and the chain-wide bookkeeping clears, releases and resets.
struct AutomationOverrideSet
{
    static constexpr int size = 256;
    static constexpr float notOverridden = -1.0f;

    std::array<float, size> values;
    std::bitset<size> current;
    std::bitset<size> previous;

    AutomationOverrideSet() noexcept { values.fill (notOverridden); }

    // Start of a block's automation.
    void clearMarks() noexcept { current.reset(); }

    // Marks parameter j as automated this block with the value clamped to 0..1.
    void mark (int j, float value) noexcept;

    // After the block's values were applied: overrides whose lane stopped
    // return to -1, and this block's marks become the previous ones.
    void releaseUnautomated() noexcept;

    // Transport stop: nothing overridden, no marks.
    void reset() noexcept;
};

// A normalised lane value in the range of a registered parameter: logarithmic
// when the flags say so (1) and 0 < minimum < maximum, linear otherwise.
float automationToParameterValue (float normalised, float minimum, float maximum, int flags) noexcept;
