/*
 * Runs one analysis on its own thread, started by the constructor. The worker writes progress and
 * flags into a state block it co-owns, fills the cache, then posts the completion to the message
 * thread; the destructor clears the flags and joins.
 */
#include "engine/pitch/PitchAnalysisJob.h"

#include "engine/pitch/PitchAnalysisCache.h"
#include "engine/pitch/PitchContourAnalyzer.h"

#include <juce_events/juce_events.h>

PitchAnalysisJob::PitchAnalysisJob (SharedAudio audio, double sampleRate, juce::int64 analysisId,
                                    juce::String signature, Completion onDone, Progress onProgress)
{
    worker = std::thread (
        [state = shared, audio = std::move (audio), sampleRate, analysisId, signature = std::move (signature),
         onDone = std::move (onDone), onProgress = std::move (onProgress)]() mutable
        {
            // The sample editor reads with the analyzer's own settings.
            PitchContourAnalyzer::Params params;
            // Below any real progress, so the first report always passes the 0.02 step test.
            float lastReported = -1.0f;
            params.progress = [&state, &onProgress, &lastReported] (float p)
            {
                state->progress.store (p);
                // A long analysis must not flood the message thread.
                if (! onProgress || (p < 1.0f && p - lastReported < 0.02f))
                    return;
                lastReported = p;
                onProgress (p);
            };
            params.shouldCancel = [&state] { return state->cancelled.load(); };
            auto contour = std::make_shared<const Virodad::PitchContour> (
                PitchContourAnalyzer::analyze (audio != nullptr ? *audio : juce::AudioBuffer<float>(), sampleRate, params));
            // A cancelled analysis returns a contour without pitches, which must not reach the
            // cache or the completion.
            if (state->cancelled.load())
            {
                state->finished.store (true);
                return;
            }
            PitchAnalysisCache::instance().store (analysisId, signature, contour);
            // Set after the store, so whoever sees it can already look in the cache; the
            // completion may still be queued.
            state->finished.store (true);
            if (onDone)
                juce::MessageManager::callAsync (
                    [state, contour, onDone = std::move (onDone)]
                    {
                        if (state->alive.load())
                            onDone (contour);
                    });
        });
}

PitchAnalysisJob::~PitchAnalysisJob()
{
    // Cleared before the join, because a completion already posted can run after the job is gone
    // and checks this flag in the state it co-owns.
    shared->alive.store (false);
    shared->cancelled.store (true);
    if (worker.joinable())
        worker.join();
}
