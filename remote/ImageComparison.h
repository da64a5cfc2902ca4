#pragma once

// The image comparison's reply; the comparison itself is the shared one.
#include "Common/ComponentSnapshots.h"

namespace Virodad
{
// In the reply's key order; "error" only when there is one.
juce::var imageComparisonToVar (const GoldenImageComparison& comparison);
} // namespace Virodad
