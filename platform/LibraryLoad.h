#pragma once

// Stands in for LoadLibraryExW trial loads: dlopen with the loader's own
// error text, so a failed load can be explained to the user.

#include <juce_core/juce_core.h>

namespace Virodad::Platform
{
struct LibraryLoadResult
{
    bool loaded = false;
    juce::String loaderError; // dlerror text when the load failed
};

// Loads the library for the rest of the process (never unloaded), with all
// symbols bound now so that a missing dependency shows here and not later.
LibraryLoadResult loadLibraryForProcess (const juce::File& binary);
} // namespace Virodad::Platform
