#pragma once

// Finding the scanner's JSON document in text that may hold other output.
// Pure functions of their text, so they can be fuzzed.

#include <juce_core/juce_core.h>

namespace Virodad
{
// The object that begins at text[start] (which must be '{'), up to the brace
// that closes it; braces inside JSON strings do not count. Empty when the
// text ends first.
juce::String cutBalancedJsonObject (const juce::String& text, int start);

// A parsed document the scanner could have written: it has "plugins", "bundlePath" or "error".
bool isScannerResult (const juce::var& document);

// The first balanced object in the text that parses and is a scanner result,
// tried from each '{' in turn (at most maxScannerJsonTries of them); void when none.
constexpr int maxScannerJsonTries = 256;
juce::var extractScannerJson (const juce::String& text);
} // namespace Virodad
