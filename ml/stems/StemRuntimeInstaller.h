#pragma once

// The install worker's body: makes sure pip exists (bootstrapping it from a
// checked download when needed), then installs the stem separation packages
// with pip's "--target" into the user packages folder. Runs entirely on the
// install worker thread; reports through the hooks (which post to the message
// thread) and reads cancel through them about every 100 ms.

#include "ml/stems/StemRuntimeSources.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace Virodad
{
class ChildOutputLines;

class StemRuntimeInstaller
{
public:
    struct Hooks
    {
        std::function<void (const juce::String& text, double fraction)> showProgress;
        std::function<bool()> cancelRequested; // the user's cancel
        std::function<bool()> shouldStop;      // shutting down
    };
    struct Result
    {
        bool success = false;
        juce::String error, combinedOutput;
    };

    StemRuntimeInstaller (juce::File interpreter, StemRuntimeSources sources, Hooks hooks);

    Result run();

    // The status with "  (m:ss)" once 10 seconds have passed.
    static juce::String withElapsed (const juce::String& status, juce::int64 elapsedSeconds);

private:
    bool bootstrapPip();
    bool bootstrapFrom (const juce::File& folder);
    bool downloadChecked (const juce::String& url, const juce::String& digest, const juce::File& destination,
                          const juce::String& failureText);
    bool runInstallStep (const juce::StringArray& command, const juce::String& failureText);
    void handleInstallOutput (const juce::String& piece, ChildOutputLines& lines);
    void handleInstallLine (const juce::String& line);
    void statusStep (const juce::String& text, double fraction);
    void reportInstallProgress();
    void addToCombinedOutput (const juce::String& text);
    bool cancelled() const;
    juce::StringArray pipInstall (const juce::StringArray& packages, bool withTorchIndex) const;

    const juce::File interpreter;
    const StemRuntimeSources sources;
    const Hooks hooks;
    juce::File packagesFolder, stagingFolder;
    juce::String status{"Checking required files..."};
    double fraction = 0.05;
    juce::int64 startMs = 0;
    juce::String combinedOutput, error;
};
} // namespace Virodad
