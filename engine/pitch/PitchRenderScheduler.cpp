/*
 * Renders pitch corrections on one background thread and hands each result to a completion
 * callback on that thread. Jobs wait in a queue under the mutex, which also guards stopping and
 * running. The worker and renderNow share render(), but renderNow skips the queue and works on the
 * caller's thread.
 */
#include "engine/pitch/PitchRenderScheduler.h"

#include "Common/RenderPathGuard.h"
#include "engine/pitch/PitchAnalysisCache.h"
#include "engine/pitch/PitchRenderStage.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// The corrected copy of the request's audio, or null when its plan changes
// nothing audible on this contour.
SharedConstBuffer renderCorrection (const PitchRenderJob& request)
{
    // render() derives its key the same way, so its lookup asks for the contour requested here.
    const auto key = request.analysisId != 0 ? request.analysisId : request.contentId;
    const auto contour =
        PitchAnalysisCache::instance().getOrCompute (key, request.signature, *request.audio, request.sampleRate);
    if (contour == nullptr || contour->frames.empty())
        return nullptr;
    const auto curve = computeCorrectionCurve (*contour, request.plan);
    if (std::none_of (curve.begin(), curve.end(), [] (float v) { return std::abs (v) > 0.01f; }))
        return nullptr;
    auto copy = std::make_shared<juce::AudioBuffer<float>> (*request.audio);
    PitchRenderStage::apply (*copy, request.sampleRate, request.plan, *contour);
    return copy;
}
} // namespace

PitchRenderScheduler::PitchRenderScheduler (Completion c, Renderer r)
    : completion (std::move (c)), renderer (std::move (r))
{
    if (!renderer)
        renderer = renderCorrection;
    // Started last, because the worker reads renderer without a lock.
    worker = std::thread ([this] { run(); });
}

// Waiting jobs are dropped without a completion, but a running one finishes, so join can block for
// a whole render. The completion must not destroy the scheduler, as the worker would then join
// itself.
PitchRenderScheduler::~PitchRenderScheduler()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
        queue.clear();
    }
    wake.notify_all();
    worker.join();
}

void PitchRenderScheduler::enqueue (PitchRenderJob&& request)
{
    if (request.audio == nullptr || request.audio->getNumSamples() == 0)
        return;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (stopping)
            return;
        // Only the newest job of a clip waits, queued by its latest request.
        const auto id = request.contentId;
        // With A and B waiting, a new A leaves B, A. A job already running is not touched and
        // still delivers its result, which carries its own generation.
        queue.erase (std::remove_if (queue.begin(), queue.end(),
                                     [id] (const PitchRenderJob& waiting) { return waiting.contentId == id; }),
                     queue.end());
        queue.push_back (std::move (request));
    }
    wake.notify_one();
}

PitchRenderResult PitchRenderScheduler::renderNow (const PitchRenderJob& request)
{
    // Uses the built-in renderer even when the constructor was given another.
    return render (renderCorrection, request);
}

PitchRenderResult PitchRenderScheduler::render (const Renderer& with, const PitchRenderJob& request)
{
    Virodad::warnIfOnRenderPath ("PitchRenderScheduler::renderNow");
    PitchRenderResult result;
    result.contentId = request.contentId;
    result.generation = request.generation;
    result.signature = request.signature;
    result.sourceAudio = request.audio;
    if (request.audio != nullptr && request.audio->getNumSamples() > 0)
        result.renderedAudio = with (request);
    result.rendered = result.renderedAudio != nullptr;
    const auto key = request.analysisId != 0 ? request.analysisId : request.contentId;
    result.contour = PitchAnalysisCache::instance().find (key, request.signature);
    return result;
}

int PitchRenderScheduler::pendingCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // running keeps a job counted after it leaves the queue, until its completion has returned.
    return (int)queue.size() + running;
}

void PitchRenderScheduler::run()
{
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        wake.wait (lock, [this] { return stopping || !queue.empty(); });
        if (stopping)
            return;

        auto request = std::move (queue.front());
        queue.pop_front();
        ++running;
        // Rendering and completion run unlocked, so other threads can enqueue meanwhile and the
        // callback may do so itself.
        lock.unlock();
        auto result = render (renderer, request);
        if (completion)
            completion (std::move (result));
        lock.lock();
        --running;
    }
}
} // namespace Virodad
