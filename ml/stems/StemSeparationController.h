#pragma once

// What the shell talks to for stem separation: checks that the Python
// runtime is usable, asks once for its download, installs it, runs the
// separation and hands the finished stems back. Public functions on the
// message thread only; three worker threads (readiness, install, extraction)
// do the work and report back through posted calls that find the shared
// State shut down once the shell is going, and then do nothing.

#include "ml/stems/StemRuntimeSources.h"
#include "ml/stems/StemSeparationCompletion.h"
#include "ml/stems/StemSeparationTypes.h"

#include <functional>
#include <memory>

struct TrackContent;

namespace Virodad
{
class StemSeparationController
{
public:
    struct Callbacks
    {
        std::function<juce::File()> pythonExecutable;
        std::function<juce::File (const TrackContent&)> sourceAudioFile;
        std::function<const TrackContent* (juce::int64 contentId)> findClip;
        std::function<bool()> ensureSampleCacheFolder;
        std::function<juce::String (int trackIndex)> trackName;
        std::function<void (const juce::String&)> setStatusText;
        std::function<void (const juce::String& title, const juce::String& text)> showMessage;
        std::function<void (const juce::String& title, const juce::String& text, std::function<void (bool)> answer,
                            const juce::String& okText, const juce::String& cancelText)>
            askOkCancel;
        std::function<void (const juce::String& text, double progress)> showInstallProgress;    // -1: indeterminate
        std::function<void (const juce::String& text, double progress)> showExtractionProgress; // -1: indeterminate
        std::function<void()> hideProgress;
        std::function<void (const StemSeparationCompletion&)> onCompleted;
        std::function<bool()> isShuttingDown;
    };
    struct State;

    explicit StemSeparationController (Callbacks callbacks, StemRuntimeSources sources = {});
    ~StemSeparationController();

    void requestStemSeparation (int trackIndex, juce::int64 contentId, const StemSelection& selection);
    void cancelRuntimeInstall();
    void cancelStemExtraction();

    bool isRuntimeInstallRunning() const;
    bool isRuntimeInstallCancelRequested() const;
    bool isStemExtractionRunning() const;
    bool isStemExtractionCancelRequested() const;
    bool isReadinessCheckRunning() const;

    // Stops the workers and waits for them; later posts do nothing. Repeatable.
    void shutdown();

    // Where the next installation downloads from (fixed at construction).
    StemRuntimeSources getRuntimeSources() const;

    // The consent dialog's text.
    static const char* consentText();

private:
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (StemSeparationController)
};
} // namespace Virodad
