#pragma once

// Which program run a storage folder belongs to: each storage folder in use
// carries a small marker (".session": the run's process id, whether it is
// still running, the project file it serves); a clean end marks it finished.
// Any thread; file work only.

#include <juce_core/juce_core.h>

#include <optional>

namespace Virodad
{
struct StorageSession
{
    int processId = 0;
    bool running = false;
    juce::String projectPath; // empty: an untitled project

    static constexpr const char* markerName = ".session";
    static juce::File markerOf (const juce::File& storageFolder);
    static std::optional<StorageSession> read (const juce::File& storageFolder);
    bool write (const juce::File& storageFolder) const;

    // This process, running, for `project`.
    static StorageSession current (const juce::String& projectPath);
    // Running and its process gone.
    bool wasInterrupted() const;
};
} // namespace Virodad
