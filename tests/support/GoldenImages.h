#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace VirodadTest
{
// Pixels whose channels differ by more than 8 of 255.
int differingPixels (const juce::Image& a, const juce::Image& b);

// The image against the golden PNG: at most one pixel in a hundred may
// differ. VIRODAD_UPDATE_GOLDENS=1 rewrites the golden first.
::testing::AssertionResult matchesGolden (const juce::Image& image, const juce::File& golden);
} // namespace VirodadTest
