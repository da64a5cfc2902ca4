#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Virodad
{
// Integrated loudness (LUFS) of a range of a buffer; minus infinity for an
// empty range, a rate not above 0 or a raised cancel flag. Any thread.
float measureSampleLoudness (const juce::AudioBuffer<float>& buffer, double sampleRate, juce::int64 firstSample,
                             juce::int64 sampleCount, const std::atomic<bool>* cancel);

// The one loudness job of a sample editor. Owned by the editor on the
// message thread; start() cancels and joins the previous job first, the
// destructor does the same. The thread holds its own reference to the audio
// and posts its result through the message queue; the result callback must
// itself check that its receiver is still there and the request is the newest.
// Retire rule: a job's thread is joined before the next one starts or this
// object goes, so no job outlives the editor.
class SampleLoudnessWorker
{
public:
    using Result = std::function<void (float lufs, double startSec, double endSec, int request)>;

    ~SampleLoudnessWorker() { stop(); }

    void start (std::shared_ptr<const juce::AudioBuffer<float>> audio, double sampleRate, double startSec,
                double endSec, juce::int64 firstSample, juce::int64 sampleCount, int request, Result onResult);
    // Raises the running job's cancel flag and waits for its thread.
    void stop();
    bool isRunning() const noexcept { return thread.joinable(); }

private:
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> cancel;
};
} // namespace Virodad
