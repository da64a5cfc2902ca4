#pragma once

// Decides before anything is loaded whether a plug-in's binaries can run in
// this process, and turns load failures into sentences a user can act on.

#include <juce_core/juce_core.h>

namespace Zurozuvu
{
// The architecture this process runs on.
inline constexpr const char* hostArchitecture = "x64";

// "x86", "ARM", "x64", "ARM64", "Unknown", "Not PE", or empty (file unreadable).
juce::String readPeMachine (const juce::File& file);
// The same names for an ELF binary; "Not ELF" when the file is not one.
juce::String readElfMachine (const juce::File& file);

// Distinct architecture names of the binaries to check, in the order found.
// ELF binaries give plain names ("x64"); Windows binaries "Windows " + name,
// since a PE file of any processor cannot load into this Linux process.
juce::StringArray findBundleArchitectures (const juce::File& path);

// A platform other than this one that the bundle is built for only, or empty.
juce::String detectBundlePlatform (const juce::File& path);

struct ArchitectureVerdict
{
    enum class Kind
    {
        compatible,
        incompatible,
        undecided
    };
    Kind kind = Kind::undecided;
    juce::String reason; // set when incompatible
};

ArchitectureVerdict checkArchitectureCompatibility (const juce::File& path, const juce::String& host);

struct TrialLoadResult
{
    juce::String loadError;      // empty when a binary loaded or nothing was tried
    bool badExecutableFormat = false;
};

// Loads the plug-in's binary (a file, or the host-architecture binaries of a
// bundle) and keeps it loaded; the first failure is described.
TrialLoadResult preloadVst3Binary (const juce::File& path);

// A readable text for the loader's error, followed by the loader's own words.
juce::String describeLoadError (const juce::String& loaderError, bool& badExecutableFormat);

bool isArchitectureError (const juce::String& text);
} // namespace Zurozuvu
