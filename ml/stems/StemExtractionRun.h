#pragma once

// The extraction worker's body: a fresh private job folder, the wrapper script
// written into it, the interpreter run on it with no streams attached, the
// progress and log files followed every 100 ms, and the stem files collected
// into a completion. Runs on the extraction worker thread; reports through
// the hooks, which post to the message thread.

#include "ml/stems/StemExtractionProgress.h"
#include "ml/stems/StemSeparationCompletion.h"
#include "ml/stems/StemSeparationTypes.h"

#include <functional>

namespace Virodad
{
class StemExtractionRun
{
public:
    struct Hooks
    {
        std::function<void (const juce::String& text, double progress)> showProgress;
        std::function<bool()> cancelRequested; // the user's cancel, or shutdown
    };

    // tempParent: where the job folder is made; empty: the system's temporary folder.
    StemExtractionRun (StemSeparationRequest request, juce::File interpreter, Hooks hooks, juce::File tempParent = {});

    StemSeparationCompletion run();

    // The command for a job folder and source.
    static juce::StringArray command (const juce::File& interpreter, const juce::File& jobFolder,
                                      const StemSeparationRequest& request);
    // The status with "  (m:ss)" from 10 seconds on.
    static juce::String withElapsed (const juce::String& status, juce::int64 seconds);

    const juce::File& getJobFolder() const noexcept { return jobFolder; }

private:
    void readProgressFile (bool apply);
    void handleProtocolLine (const juce::String& line);
    void reportExtractionProgress (juce::int64 seconds);
    void drainExtractionLog();
    juce::String readAppendedLogText();

    const StemSeparationRequest request;
    const juce::File interpreter;
    const Hooks hooks;
    const juce::File tempParent;
    juce::File jobFolder, progressFile, logFile;
    StemExtractionProgress mapped;
    juce::String lastText;
    double lastProgress = -2.0;
    juce::int64 progressPosition = 0, logPosition = 0;
    juce::String capturedLog;
};
} // namespace Virodad
