/*
 * Renders pitch corrections on one worker thread fed by a queue under a mutex. Submitted requests
 * wait there, one per content id, until the worker takes the front one, renders it through
 * renderNow and hands the result to the completion, still on the worker thread. Calling renderNow
 * directly renders on the caller's thread and bypasses the queue and the completion.
 */
#include "editors/PitchRenderScheduler.h"

#include "Common/RenderPathGuard.h"
#include "editors/pitch/PitchAnalysisCache.h"
#include "editors/pitch/PitchRenderStage.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// The corrected copy of the request's audio, or null when its plan changes
// nothing audible on this contour.
SharedConstBuffer renderCorrection (const PitchRenderRequest& request)
{
    // Contents with the same nonzero source id look up their contour under one key.
    const auto key = request.sourceContentId != 0 ? request.sourceContentId : request.contentId;
    const auto contour =
        PitchAnalysisCache::instance().getOrCompute (key, request.signature, *request.source, request.sampleRate);
    if (contour == nullptr || contour->frames.empty())
        return nullptr;
    const auto curve = computeCorrectionCurve (*contour, request.plan);
    // An empty curve passes this test too and gives null.
    if (std::none_of (curve.begin(), curve.end(), [] (float v) { return std::abs (v) > 0.01f; }))
        return nullptr;
    // The stage writes in place, so it gets a copy and the request's source keeps its samples.
    auto copy = std::make_shared<juce::AudioBuffer<float>> (*request.source);
    PitchRenderStage::apply (*copy, request.sampleRate, request.plan, *contour);
    return copy;
}
} // namespace

PitchRenderScheduler::PitchRenderScheduler (Completion c, Renderer r)
    : completion (std::move (c)), renderer (std::move (r))
{
    if (!renderer)
        renderer = renderCorrection;
    // Started last, because run may need the renderer at once.
    worker = std::thread ([this] { run(); });
}

PitchRenderScheduler::~PitchRenderScheduler()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        stopping = true;
        queue.clear();
    }
    wake.notify_all();
    // A render under way still finishes and reports first, so the completion must not wait for the
    // destroying thread.
    worker.join();
}

void PitchRenderScheduler::submit (PitchRenderRequest request)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // A replacement keeps the old request's place. One already being rendered has left the
        // queue, so a newer request for that content waits behind it and both complete.
        const auto same = std::find_if (queue.begin(), queue.end(), [&] (const PitchRenderRequest& waiting)
                                        { return waiting.contentId == request.contentId; });
        if (same != queue.end())
            *same = std::move (request);
        else
            queue.push_back (std::move (request));
    }
    wake.notify_one();
}

PitchRenderResult PitchRenderScheduler::renderNow (const PitchRenderRequest& request)
{
    Virodad::warnIfOnRenderPath ("PitchRenderScheduler::renderNow");
    PitchRenderResult result;
    result.contentId = request.contentId;
    result.changeCount = request.changeCount;
    result.signature = request.signature;
    result.source = request.source;
    if (request.source != nullptr && request.source->getNumSamples() > 0)
        result.rendered = renderer (request);
    return result;
}

int PitchRenderScheduler::pendingCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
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
        // Counted before the lock is released, so pendingCount includes this request until its
        // completion returns.
        ++running;
        // Unlocked while rendering, so submit does not block and the completion may itself call
        // submit.
        lock.unlock();
        auto result = renderNow (request);
        completion (std::move (result));
        lock.lock();
        --running;
    }
}
} // namespace Virodad
