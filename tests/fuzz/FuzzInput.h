#pragma once

// What every fuzz target shares: the input's bytes read as a file's text is
// read (byte-order marks and UTF-16 included), the JSON parse the readers get
// their documents from, and a failed check that the fuzzer reports as a crash.

#include "Common/SafeJson.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace VirodadFuzz
{
inline juce::String textFromBytes (const std::uint8_t* data, std::size_t size)
{
    // The same path as File::loadFileAsString: a memory stream's text.
    juce::MemoryOutputStream stream;
    stream.write (data, size);
    return stream.toString();
}

// Void when the parse is refused or fails, as the readers are given it.
inline juce::var jsonFromBytes (const std::uint8_t* data, std::size_t size)
{
    juce::var document;
    Virodad::parseJsonSafely (textFromBytes (data, size), document);
    return document;
}

[[noreturn]] inline void fail (const juce::String& message)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", message.toRawUTF8());
    std::abort();
}

inline void check (bool condition, const char* what)
{
    if (!condition)
        fail (what);
}
} // namespace VirodadFuzz
