#pragma once

// The overlay status a line of pip's output stands for while the stem
// runtime installs ("Downloading torch (2.4 MB)...", "Resolving demucs==4.0.1...").
// Pure; any thread.

#include <juce_core/juce_core.h>

namespace Virodad
{
// Empty when the line changes nothing.
juce::String describePipProgressLine (const juce::String& line);
} // namespace Virodad
