#pragma once

#include "engine/pitch/PitchContour.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// One background pitch analysis of a clip's audio, with progress and cancel.
// A finished, uncancelled analysis is stored in the shared analysis cache and
// its contour delivered to the completion on the message thread. The job owns
// its thread: destruction cancels and joins (the analysis polls the cancel
// flag every 128 frames, a few milliseconds), so no completion outlives it.
class PitchAnalysisJob
{
public:
    using SharedAudio = std::shared_ptr<const juce::AudioBuffer<float>>;
    using Completion = std::function<void (std::shared_ptr<const Virodad::PitchContour>)>;
    // Called on the worker thread, at most once per 0.02 of progress plus at 1.
    using Progress = std::function<void (float)>;

    PitchAnalysisJob (SharedAudio audio, double sampleRate, juce::int64 analysisId, juce::String signature,
                      Completion onDone, Progress onProgress = {});
    ~PitchAnalysisJob();

    PitchAnalysisJob (const PitchAnalysisJob&) = delete;
    PitchAnalysisJob& operator= (const PitchAnalysisJob&) = delete;

    // 0..1, from any thread.
    float getProgress() const noexcept { return shared->progress.load(); }
    bool isFinished() const noexcept { return shared->finished.load(); }
    void cancel() noexcept { shared->cancelled.store (true); }

private:
    // Shared with the thread and with the posted completion: the completion
    // runs only while `alive` is set, which the destructor clears on the
    // message thread before it joins.
    struct State
    {
        std::atomic<float> progress { 0.0f };
        std::atomic<bool> cancelled { false };
        std::atomic<bool> finished { false };
        std::atomic<bool> alive { true };
    };

    std::shared_ptr<State> shared = std::make_shared<State>();
    std::thread worker;
};
