/*
 * Maps tuning menu items to frequencies and range-checks a custom one.
 */
#include "shell/ops/ToolbarMenuRules.h"

namespace Virodad
{
double tuningMenuFrequency (int itemId)
{
    switch (itemId)
    {
    case 1: return 440.0;
    case 2: return 432.0;
    case 3: return 442.0;
    case 4: return 444.0;
    default: return 0.0;
    }
}

// NaN fails both comparisons and is refused.
bool isCustomTuningAccepted (double hz) { return hz > 20.0 && hz < 20000.0; }
} // namespace Virodad
