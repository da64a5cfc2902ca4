#pragma once

// The very text juce::JSON::toString writes, byte for byte, in a fraction of
// its time for long lists of numbers: each distinct number and property name
// is formatted once per call, and plain strings are copied without a stream.
// Any thread (nothing is shared between calls).

#include <juce_core/juce_core.h>

namespace Virodad
{
juce::String frameworkJsonText (const juce::var& value, bool allOnOneLine);
} // namespace Virodad
