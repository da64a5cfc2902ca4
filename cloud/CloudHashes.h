#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// SHA-256 names of cloud content: 64 lower-case hexadecimal digits, or empty
// when the digest could not be computed (or the file could not be read).
juce::String sha256HexOfText (const juce::String& text);
juce::String sha256HexOfFile (const juce::File& file);
juce::String sha256HexOfBytes (const void* data, size_t size);

// 64 lower-case hexadecimal digits, as every cloud name is.
bool isCloudContentHash (const juce::String& text);
} // namespace Virodad
