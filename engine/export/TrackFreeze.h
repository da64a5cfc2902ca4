#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Virodad
{
// Samples of a freeze render, at most (4 GiB of float stereo samples).
inline constexpr int64_t maxFreezeSamples = 536870912;
} // namespace Virodad
