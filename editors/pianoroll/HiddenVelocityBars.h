#pragma once

#include <vector>

namespace Virodad
{
// Which velocity bars a later bar paints over entirely. Bars stand on the
// lane's floor and are painted in list order, so a bar is hidden when, in
// every column of it that shows, a later opaque bar is at least as tall.
// Painting only the rest gives the same pixels; a clip of ten thousand
// notes fitted to the window paints a small share of its bars.
// Message thread (paint); a plain function of its arguments.
struct VelocityBarSpan
{
    int x = 0, width = 0, height = 0;
    bool opaque = true;
};

// One flag per bar, true when it need not be painted. Columns outside
// [firstColumn, endColumn) do not show; a bar with no showing column or no
// height is hidden.
std::vector<bool> findHiddenVelocityBars (const std::vector<VelocityBarSpan>& bars, int firstColumn, int endColumn);
} // namespace Virodad
