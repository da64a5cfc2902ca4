#pragma once

// JSON text that strict readers accept. The framework's writer escapes BEL
// as "\a", which is not a JSON escape; these write it as "\u0007" instead.
// Any thread.

#include <juce_core/juce_core.h>

namespace Virodad
{
juce::String toStrictJsonText (const juce::var& value, bool allOnOneLine = false, int maximumDecimalPlaces = 15);

// The body of a JSON string (no quotes) for text.
juce::String escapeStrictJsonString (const juce::String& text);

// Rewrites every "\a" escape of the framework's JSON text; other escapes stay.
juce::String strictJsonEscapes (const juce::String& jsonText);
} // namespace Virodad
