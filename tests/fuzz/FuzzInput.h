#pragma once

// What every fuzz target shares: the input's bytes read as a file's text is
// read (byte-order marks and UTF-16 included), the JSON parse the readers get
// their documents from, and a failed check that the fuzzer reports as a crash.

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

inline juce::var jsonFromBytes (const std::uint8_t* data, std::size_t size)
{
    return juce::JSON::parse (textFromBytes (data, size));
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
