/*
 * Measures the integrated loudness of a range of a buffer, block by block, and runs that work on a
 * thread for the editor. start() ends the previous job, then hands the new thread a shared
 * reference to the audio and a fresh cancel flag, which is polled before each block. A finished
 * result goes to the message thread through callAsync, tagged with its range and request number.
 */
#include "editors/sample/SampleLoudness.h"

#include "engine/metering/LoudnessAnalyzer.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <limits>

namespace Virodad
{
float measureSampleLoudness (const juce::AudioBuffer<float>& buffer, double sampleRate, juce::int64 firstSample,
                             juce::int64 sampleCount, const std::atomic<bool>* cancel)
{
    constexpr auto none = -std::numeric_limits<float>::infinity();
    constexpr int block = 1024;
    const juce::int64 total = buffer.getNumSamples();
    if (!(sampleRate > 0.0) || total <= 0 || buffer.getNumChannels() <= 0)
        return none;
    const auto first = std::clamp<juce::int64> (firstSample, 0, total);
    // A negative count means up to the end, and a range that runs past the end is cut: 900 + 200
    // in a buffer of 1000 gives 100.
    const auto count = sampleCount < 0 || first + sampleCount > total ? total - first : sampleCount;
    if (count <= 0)
        return none;

    auto meter = std::make_unique<LoudnessAnalyzer>();
    meter->setIntegratedOnly (true);
    meter->prepare (sampleRate, block);
    const float* left = buffer.getReadPointer (0);
    // Mono audio feeds both sides from channel 0; channels past the second are not measured.
    const float* right = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);
    for (juce::int64 done = 0; done < count; done += block)
    {
        if (cancel != nullptr && cancel->load (std::memory_order_relaxed))
            return none;
        const auto n = (int)std::min<juce::int64> (block, count - done);
        meter->process (left + first + done, right + first + done, n, sampleRate);
    }
    return meter->gatedLoudness();
}

void SampleLoudnessWorker::start (std::shared_ptr<const juce::AudioBuffer<float>> audio, double sampleRate,
                                  double startSec, double endSec, juce::int64 firstSample, juce::int64 sampleCount,
                                  int request, Result onResult)
{
    stop();
    cancel = std::make_shared<std::atomic<bool>> (false);
    thread = std::thread (
        [audio = std::move (audio), sampleRate, startSec, endSec, firstSample, sampleCount, request,
         onResult = std::move (onResult), flag = cancel]() mutable
        {
            const float lufs = audio != nullptr
                                   ? measureSampleLoudness (*audio, sampleRate, firstSample, sampleCount, flag.get())
                                   : -std::numeric_limits<float>::infinity();
            // A cancelled measurement returns minus infinity, as an empty range does, so only the
            // flag can tell them apart.
            if (flag->load())
                return; // cancelled: nothing is posted
            juce::MessageManager::callAsync ([onResult = std::move (onResult), lufs, startSec, endSec, request]
                                             { onResult (lufs, startSec, endSec, request); });
        });
}

void SampleLoudnessWorker::stop()
{
    if (cancel != nullptr)
        cancel->store (true);
    // The flag is raised before the join, so the wait covers the block in progress and not the
    // whole range.
    if (thread.joinable())
        thread.join();
    cancel.reset();
}
} // namespace Virodad
