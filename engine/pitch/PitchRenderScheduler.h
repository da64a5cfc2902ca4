#pragma once

#include "engine/pitch/PitchContour.h"
#include "engine/PitchRenderPlan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Virodad
{
using SharedConstBuffer = std::shared_ptr<const juce::AudioBuffer<float>>;

// One pitch render to run: the clip's processed audio as it was when asked,
// with the plan and the counters that tell a stale result from a current one.
struct PitchRenderJob
{
    juce::int64 contentId = 0;
    juce::int64 analysisId = 0; // the analysis key; the content id when the clip has no source
    juce::uint64 generation = 0;
    juce::String signature;
    SharedConstBuffer audio;
    double sampleRate = 44100.0;
    PitchRenderPlan plan;
};

struct PitchRenderResult
{
    juce::int64 contentId = 0;
    juce::uint64 generation = 0;
    juce::String signature;
    SharedConstBuffer sourceAudio;   // the buffer the render started from
    SharedConstBuffer renderedAudio; // null when nothing was rendered
    std::shared_ptr<const PitchContour> contour; // the cached analysis used, when there is one
    bool rendered = false;
};

// Renders pitch corrections of sample clips on one worker thread of its own.
// Only the newest waiting request per clip is kept: an older one for the same
// clip is replaced before it starts. Results go to the completion callback on
// the worker thread; the callback must hand them on (it runs without any lock
// of the caller). Destruction stops the worker after the render in progress.
class PitchRenderScheduler
{
public:
    using Completion = std::function<void (PitchRenderResult)>;
    // The correction itself; by default the shared analysis and the render
    // stage (null when the plan changes nothing audible).
    using Renderer = std::function<SharedConstBuffer (const PitchRenderJob&)>;

    explicit PitchRenderScheduler (Completion completion, Renderer renderer = {});
    ~PitchRenderScheduler();

    PitchRenderScheduler (const PitchRenderScheduler&) = delete;
    PitchRenderScheduler& operator= (const PitchRenderScheduler&) = delete;

    // A job without audio is dropped; a waiting job of the same clip is replaced.
    void enqueue (PitchRenderJob&& job);

    // Renders on the calling thread (never the audio thread), with the
    // shared analysis and the render stage.
    static PitchRenderResult renderNow (const PitchRenderJob& request);
    // The same with a renderer of the caller's, so a job can render on its own
    // thread without holding the scheduler.
    static PitchRenderResult render (const Renderer& with, const PitchRenderJob& request);
    const Renderer& getRenderer() const noexcept { return renderer; }

    // Requests waiting or running, for tests and shutdown checks.
    int pendingCount() const;

private:
    void run();

    Completion completion;
    Renderer renderer;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<PitchRenderJob> queue; // under mutex
    int running = 0;                      // under mutex
    bool stopping = false;                // under mutex
    std::thread worker;
};
} // namespace Virodad
