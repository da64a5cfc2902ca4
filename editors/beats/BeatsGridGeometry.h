#pragma once

// Where the steps and rows of the beats grid lie: rows are 31 pixels high
// with no gap, and a 3-pixel gap follows every group of four steps.
namespace BeatsGridGeometry
{
constexpr int rowHeight = 31;
constexpr int groupGap = 3;
constexpr int maxSteps = 64;
constexpr int maxRows = 24;

constexpr int stepLeft (int step, int cellWidth) noexcept
{
    return step * cellWidth + (step / 4) * groupGap;
}

constexpr int gridWidth (int steps, int cellWidth) noexcept
{
    return steps <= 0 ? 0 : steps * cellWidth + ((steps - 1) / 4) * groupGap;
}

// The y in the grid where a value drag sets that level (0..1) in the row.
constexpr float levelY (int row, float level) noexcept
{
    return (float) (row * rowHeight) + (1.0f - level) * (float) rowHeight;
}
} // namespace BeatsGridGeometry
