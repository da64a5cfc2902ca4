#pragma once

#include <juce_core/juce_core.h>

#include <string>

// The single-line JSON text of a value, byte for byte what
// juce::JSON::toString (value, true) gives, written faster: each distinct
// number is formatted once per call and the text is built in one buffer.
// One difference: a number whose JUCE text would read back as another number
// is written in full, so saving never changes a value.
// Project saves write several megabytes of it.
juce::String jsonTextOnOneLine (const juce::var& value);

// The same text as its UTF-8 bytes, for writing to a file without making a
// juce::String of it first (which reads the whole text once more).
std::string jsonBytesOnOneLine (const juce::var& value);
