#pragma once

// The status file beside the result file: line 1 the current phase, then the
// titles of this process's open windows, so the parent can tell progress from
// a hang. The watchdog thread keeps the windows current and ends the scan
// when the parent process is gone.

#include <juce_core/juce_core.h>

#include <mutex>

namespace Virodad::Platform
{
class ParentProcessWatch;
}

namespace Zurozuvu
{
class ScanStatus
{
public:
    explicit ScanStatus (juce::File statusFile) : statusFile (std::move (statusFile)) {}

    void setPhase (const juce::String& phase);
    void updateStatusWindows (const juce::StringArray& windowTexts);

    const juce::File& getStatusFile() const noexcept { return statusFile; }

private:
    // Called with the lock held: the file always shows one phase and one window list.
    void writeStatusFile();

    std::mutex lock;
    const juce::File statusFile;
    juce::String phase;
    juce::StringArray windowTexts;
};

// Line breaks and tabs as blanks, trimmed.
juce::String cleanStatusText (const juce::String& text);

// Window lines: cleaned, at most 200 characters, empty and repeated (same case) texts dropped.
juce::StringArray normaliseWindowTexts (const juce::StringArray& titles);

juce::StringArray collectProcessWindows();

// Sets the phase when a status exists; nothing otherwise.
void setScanPhase (ScanStatus* status, const juce::String& phase);

// The watchdog thread's body; never returns. Either argument may be null.
[[noreturn]] void runWatchdog (Virodad::Platform::ParentProcessWatch* parent, ScanStatus* status);
} // namespace Zurozuvu
