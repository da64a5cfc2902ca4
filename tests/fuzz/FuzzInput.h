#pragma once

// What every fuzz target shares: the input's bytes read as a file's text is
// read (byte-order marks and UTF-16 included), the JSON parse the readers get
// their documents from, and a failed check that the fuzzer reports as a crash.

#include "Common/SafeJson.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace VirodadFuzz
{
inline juce::String textFromBytes (const std::uint8_t* data, std::size_t size)
{
    // The same path as File::loadFileAsString: a memory stream's text.
    juce::MemoryOutputStream stream;
    stream.write (data, size);
    return stream.toString();
}

// A folder of this process's own for the readers that take only a file, on the
// memory file system where there is one: a file written and read for every input
// then costs no disk, and a save's flush no wait. Removed when the run ends.
inline juce::File scratchFolder (const juce::String& name)
{
    const juce::File memory ("/dev/shm");
    const auto base = memory.isDirectory() ? memory : juce::File::getSpecialLocation (juce::File::tempDirectory);
    static const auto folder = base.getChildFile ("virodad-fuzz-" + juce::String (getpid()));
    static const bool removedAtExit = [] { return std::atexit ([] { folder.deleteRecursively(); }) == 0; }();
    (void) removedAtExit;
    const auto own = folder.getChildFile (name);
    own.createDirectory();
    return own;
}

// The input as the whole of `file`, written in place (an empty input leaves an
// empty file): replaceWithData's temporary file and rename cost some targets
// more than the reader they drive.
inline void writeWholeFile (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    if (auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb"))
    {
        if (size > 0)
            std::fwrite (data, 1, size, out);
        std::fclose (out);
    }
}

// An empty home folder for this process: the readers that also look for the
// user's own files there (presets, patterns) then find none, so a run reads the
// same on every machine and no input waits on this one's files.
inline void useEmptyHome()
{
    const auto home = scratchFolder ("home");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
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
