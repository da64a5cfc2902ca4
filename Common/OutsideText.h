#pragma once

// Text from outside as a juce::String that JUCE's string code can handle.
// JUCE 7.0.5 measures malformed UTF-8 (overlong forms, bad lead bytes, stray
// continuation bytes) one way and copies it another, so taking the tail of
// such a string (substring from an index, fromFirstOccurrenceOf, trimStart)
// writes past its buffer. Each malformed byte becomes U+FFFD here; well-formed
// text comes back as it was. Any thread.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace Virodad
{
// The bytes as UTF-8 text, ending at the first zero byte as a juce::String does.
juce::String wellFormedText (const void* utf8, std::size_t size);
juce::String wellFormedText (const juce::String& text);

// File::loadFileAsString (byte-order marks and UTF-16 included), made well formed.
juce::String readTextFile (const juce::File& file);
} // namespace Virodad
