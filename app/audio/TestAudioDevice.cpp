/*
 * Stands in for a sound card by running the application's callback on its own thread and
 * exchanging samples through a shared bus. For each block the thread takes queued input, calls the
 * callback, stores the output in one ring per channel, counts the block and waits about one
 * block's length. Tests work on the other side of the bus, queueing sines and reading captures and
 * levels, with one lock between the two. Opening the device configures the bus, and this must come
 * before input is pushed, because input for a channel that is not configured is dropped.
 */
#include "app/audio/TestAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace Virodad::TestHostIo
{
namespace
{
std::atomic<bool> fakeAudio{false};
} // namespace

void setFakeAudioEnabled (bool enabled) { fakeAudio = enabled; }
bool isFakeAudioEnabled() { return fakeAudio; }

// One bus serves the whole process, so tests and the device meet on the same object. It is made on
// the first call, and C++ guarantees that concurrent first calls create just one.
std::shared_ptr<AudioBus> sharedBus()
{
    static const auto bus = std::make_shared<AudioBus>();
    return bus;
}

AudioBus& getBus() { return *sharedBus(); }

//==============================================================================
namespace
{
// Positive zeros only: a -0.0 sample is kept as it came.
bool isSilent (const float* data, size_t count)
{
    // -0.0f compares equal to 0.0f, hence the separate sign test. NaN compares unequal to zero and
    // so counts as sound.
    for (size_t i = 0; i < count; ++i)
        if (data[i] != 0.0f || std::signbit (data[i]))
            return false;
    return true;
}
} // namespace

// Can be called repeatedly, since it creates only what is absent. The trailing () zeroes the
// per-stretch arrays; samples has none, so its contents are indeterminate until append fills a
// stretch.
void AudioBus::CaptureRing::allocate()
{
    if (samples == nullptr)
        samples.reset (new float[maxCaptureSamples]);
    if (written == nullptr)
        written.reset (new bool[stretches]());
    if (stretchPeak == nullptr)
        stretchPeak.reset (new float[stretches]());
    if (stretchSquares == nullptr)
        stretchSquares.reset (new double[stretches]());
    if (stretchStale == nullptr)
        stretchStale.reset (new bool[stretches]());
}

void AudioBus::CaptureRing::append (const float* data, size_t count)
{
    allocate();
    // A block as long as the ring or longer would overwrite itself, so only its tail is kept.
    if (count >= maxCaptureSamples)
    {
        data += count - maxCaptureSamples;
        count = maxCaptureSamples;
    }
    for (size_t done = 0; done < count;)
    {
        const auto stretch = next / stretchSamples;
        // Pieces never cross a stretch boundary: with next at 4000, a block of 128 is split into
        // 96 samples for stretch 0 and 32 for stretch 1. The last stretch is short, because
        // 5760000 samples make 1406 full stretches and 1024 over, hence the min.
        const auto stretchEnd = std::min ((stretch + 1) * stretchSamples, maxCaptureSamples);
        const auto n = std::min (count - done, stretchEnd - next);
        const float* piece = data + done;
        if (!written[stretch] && !isSilent (piece, n))
        {
            // Silent pieces that came earlier were not stored, so the whole stretch is zeroed
            // before its first sound goes in. Without this, readers would get uninitialised memory
            // for them.
            std::fill (samples.get() + stretch * stretchSamples, samples.get() + stretchEnd, 0.0f);
            written[stretch] = true;
        }
        // Once a stretch is written, silence has to be copied as well, or old sound from the
        // previous lap would remain.
        if (written[stretch])
            std::copy (piece, piece + n, samples.get() + next);
        stretchStale[stretch] = true;
        done += n;
        next = (next + n) % maxCaptureSamples;
    }
    filled = std::min (maxCaptureSamples, filled + count);
}

void AudioBus::CaptureRing::copyLast (size_t count, float* destination) const
{
    count = std::min (count, filled);
    // The ring length is added before subtracting because size_t cannot go below zero. With next
    // at 100 and count 300, reading starts at 5759800, takes 200 samples to the end of the ring
    // and then 100 from index 0.
    auto at = (next + maxCaptureSamples - count) % maxCaptureSamples;
    for (size_t done = 0; done < count;)
    {
        const auto stretch = at / stretchSamples;
        const auto n = std::min (count - done, std::min ((stretch + 1) * stretchSamples, maxCaptureSamples) - at);
        if (written[stretch])
            std::copy (samples.get() + at, samples.get() + at + n, destination + done);
        else
            std::fill (destination + done, destination + done + n, 0.0f);
        done += n;
        at = (at + n) % maxCaptureSamples;
    }
}

void AudioBus::CaptureRing::addLevels (float& peak, double& squares) const
{
    if (filled == 0 || samples == nullptr)
        return;
    // Until the ring wraps it holds [0, filled); after that every sample.
    const auto end = filled < maxCaptureSamples ? filled : maxCaptureSamples;
    for (size_t stretch = 0; stretch * stretchSamples < end; ++stretch)
    {
        // Only stretches appended to since the last call are summed again; the others reuse their
        // cached values. This keeps frequent level queries cheap on a ring of 1407 stretches. The
        // caches change inside a const method, so callers must hold the bus lock.
        if (stretchStale[stretch])
        {
            float top = 0.0f;
            double sum = 0.0;
            if (written[stretch])
                for (size_t i = stretch * stretchSamples, last = std::min ((stretch + 1) * stretchSamples, end); i < last; ++i)
                {
                    top = std::max (top, std::abs (samples[i]));
                    sum += (double) samples[i] * (double) samples[i];
                }
            stretchPeak[stretch] = top;
            stretchSquares[stretch] = sum;
            stretchStale[stretch] = false;
        }
        peak = std::max (peak, stretchPeak[stretch]);
        squares += stretchSquares[stretch];
    }
}

std::vector<std::vector<float>> AudioBus::readCapture (int maxSamples) const
{
    const juce::ScopedLock sl (lock);
    // The clamp comes before the cast, so a negative request becomes 0 instead of a huge size.
    // Each channel still gets an entry, which is shorter than asked for when its ring holds less.
    const auto limit = (size_t)juce::jlimit (0, 4096, maxSamples);
    std::vector<std::vector<float>> out;
    for (const auto& capture : outputCaptures)
    {
        std::vector<float> last (std::min (limit, capture.filled));
        capture.copyLast (last.size(), last.data());
        out.push_back (std::move (last));
    }
    return out;
}

AudioBus::State AudioBus::getState() const
{
    const juce::ScopedLock sl (lock);
    auto s = state;
    s.capturedSamples = outputCaptures.empty() ? 0 : (juce::int64)outputCaptures.front().filled;
    double squares = 0.0;
    size_t held = 0;
    for (const auto& capture : outputCaptures)
    {
        capture.addLevels (s.peak, squares);
        held += capture.filled;
    }
    // The mean runs over all channels together. With 1000 samples of 0.5 on one channel and 1000
    // of silence on another, it is sqrt (250 / 2000), about 0.354, while the peak is 0.5.
    s.rms = held > 0 ? (float)std::sqrt (squares / (double)held) : 0.0f;
    return s;
}

void AudioBus::clearCapture()
{
    const juce::ScopedLock sl (lock);
    // clear() only rewinds the ring and keeps its storage, so capture resumes without allocating.
    for (auto& capture : outputCaptures)
        capture.clear();
    state.blocksRendered = 0;
}

void AudioBus::clearInput()
{
    const juce::ScopedLock sl (lock);
    for (auto& queue : inputQueues)
        queue.clear();
}

void AudioBus::reset()
{
    // Both sides are emptied under one lock, so the render thread cannot slip a block in between.
    // The sample rate, channel counts and running flag stay as they are.
    const juce::ScopedLock sl (lock);
    for (auto& capture : outputCaptures)
        capture.clear();
    for (auto& queue : inputQueues)
        queue.clear();
    state.blocksRendered = 0;
}

// A negative channel means every input. Samples join the end of the queue and each call starts at
// phase zero, so two pushes in a row do not generally form one continuous wave.
void AudioBus::pushInputSine (double frequency, double seconds, float gain, int channel)
{
    const juce::ScopedLock sl (lock);
    if (state.inputChannels < 1 || channel >= state.inputChannels)
        return;
    const double rate = state.sampleRate;
    // A negative or NaN duration gives zero samples; half a second at 48000 gives 24000.
    const double wanted = std::ceil (rate * seconds);
    const auto n = wanted > 0.0 ? (size_t)wanted : 0;
    // The cap keeps the tone below half the sample rate, where it would alias: 30000 Hz at 48000
    // becomes 21600 Hz. Anything under 1 Hz, and NaN, becomes 1 Hz.
    const double f = frequency >= 1.0 ? std::min (frequency, 0.45 * rate) : 1.0;
    const float g = juce::jlimit (0.0f, 1.0f, gain);
    const int last = channel < 0 ? state.inputChannels - 1 : channel;
    for (int c = std::max (channel, 0); c <= last && c < (int)inputQueues.size(); ++c)
    {
        auto& queue = inputQueues[(size_t)c];
        queue.reserve (queue.size() + n);
        for (size_t j = 0; j < n; ++j)
            queue.push_back ((float)std::sin (2.0 * juce::MathConstants<double>::pi * f * (double)j / rate) * g);
    }
}

void AudioBus::appendOutput (const float* const* channels, int numChannels, int numSamples)
{
    const juce::ScopedLock sl (lock);
    // Grows only, so a block with fewer channels leaves the other captures in place.
    if ((int)outputCaptures.size() < numChannels)
        outputCaptures.resize ((size_t)numChannels);
    for (int c = 0; c < numChannels; ++c)
        outputCaptures[(size_t)c].append (channels[c], (size_t)std::max (0, numSamples));
}

void AudioBus::takeInput (float* const* channels, int numChannels, int numSamples)
{
    const juce::ScopedLock sl (lock);
    for (int c = 0; c < numChannels; ++c)
    {
        int taken = 0;
        if (c < state.inputChannels && c < (int)inputQueues.size())
        {
            auto& queue = inputQueues[(size_t)c];
            taken = (int)std::min ((size_t)numSamples, queue.size());
            std::copy (queue.begin(), queue.begin() + taken, channels[c]);
            queue.erase (queue.begin(), queue.begin() + taken);
        }
        // A short queue never holds up the render: with 50 samples queued and a block of 128, the
        // remaining 78 are zeros. A channel without a queue is silent throughout.
        std::fill (channels[c] + taken, channels[c] + numSamples, 0.0f);
    }
}

void AudioBus::countBlock()
{
    const juce::ScopedLock sl (lock);
    ++state.blocksRendered;
}

void AudioBus::configure (double rate, int block, int inputs, int outputs)
{
    const juce::ScopedLock sl (lock);
    state.sampleRate = rate;
    state.bufferSize = block;
    state.inputChannels = juce::jlimit (0, 2, inputs);
    state.outputChannels = juce::jlimit (0, 8, outputs);
    // Resizing keeps the contents of channels that remain, so queued input and captures survive a
    // reopen. Rings are allocated here so that the render thread does not have to do it.
    inputQueues.resize ((size_t)state.inputChannels);
    outputCaptures.resize ((size_t)state.outputChannels);
    for (auto& capture : outputCaptures)
        capture.allocate();
}

void AudioBus::setRunning (bool running)
{
    const juce::ScopedLock sl (lock);
    state.running = running;
}

//==============================================================================
AudioIODevice::AudioIODevice (std::shared_ptr<AudioBus> b)
    : juce::AudioIODevice (testDeviceName, testTypeName), juce::Thread (testDeviceName), bus (std::move (b))
{
}

AudioIODevice::~AudioIODevice()
{
    // The thread uses the bus and the callback, so it has to end before the members are destroyed.
    stop();
    openFlag = false;
    bus->setRunning (false);
}

juce::StringArray AudioIODevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (int i = 1; i <= 8; ++i)
        names.add ("Out " + juce::String (i));
    return names;
}

juce::StringArray AudioIODevice::getInputChannelNames() { return {"In 1", "In 2"}; }

// Accepts any request and returns an empty string for success. run() reads these fields without a
// lock, so they must not change while the thread is running.
juce::String AudioIODevice::open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int block)
{
    activeInputs = inputs;
    activeOutputs = outputs;
    sampleRate = rate > 0.0 ? rate : 48000.0;
    bufferSize = block > 0 ? block : 128;
    openFlag = true;
    bus->configure (sampleRate, bufferSize, inputs.countNumberOfSetBits(), outputs.countNumberOfSetBits());
    return {};
}

void AudioIODevice::close()
{
    stop();
    openFlag = false;
    bus->setRunning (false);
}

void AudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (!openFlag)
        return;
    // Ends any earlier run first, so its callback is told it stopped before the pointer is
    // replaced. The new callback is then prepared before the thread starts and can deliver its
    // first block.
    stop();
    callback = newCallback;
    if (callback != nullptr)
        callback->audioDeviceAboutToStart (this);
    bus->setRunning (true);
    startThread (juce::Thread::Priority::high);
}

void AudioIODevice::stop()
{
    // The thread is stopped before the callback is notified and forgotten, so no block is
    // requested after audioDeviceStopped. A second call finds a null callback and does not notify
    // again.
    stopThread (2000);
    if (callback != nullptr)
        callback->audioDeviceStopped();
    callback = nullptr;
    bus->setRunning (false);
}

void AudioIODevice::run()
{
    juce::AudioBuffer<float> input (activeInputs.countNumberOfSetBits(), bufferSize);
    juce::AudioBuffer<float> output (activeOutputs.countNumberOfSetBits(), bufferSize);
    // One block's duration in whole milliseconds: 128 samples at 48000 is 2.67, rounded to 3.
    // Rendering time comes on top of the wait, so blocks run only roughly at real-time pace.
    const int waitMs = juce::jlimit (1, 100, (int)std::lround (bufferSize * 1000.0 / sampleRate));

    while (!threadShouldExit())
    {
        bus->takeInput (input.getArrayOfWritePointers(), input.getNumChannels(), bufferSize);
        // Cleared for each block, so a callback that leaves a channel untouched is captured as
        // silence and not as the previous block.
        output.clear();
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), input.getNumChannels(),
                                                        output.getArrayOfWritePointers(), output.getNumChannels(),
                                                        bufferSize, {});
        bus->appendOutput (output.getArrayOfReadPointers(), output.getNumChannels(), bufferSize);
        bus->countBlock();
        wait (waitMs);
    }
}

//==============================================================================
AudioIODeviceType::AudioIODeviceType (std::shared_ptr<AudioBus> b) : juce::AudioIODeviceType (testTypeName), bus (std::move (b))
{
}

juce::StringArray AudioIODeviceType::getDeviceNames (bool) const { return {testDeviceName}; }

int AudioIODeviceType::getDefaultDeviceIndex (bool) const { return 0; }

int AudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    return device != nullptr && device->getName() == testDeviceName ? 0 : -1;
}

juce::AudioIODevice* AudioIODeviceType::createDevice (const juce::String& output, const juce::String& input)
{
    // A match on either name is enough, and the new device shares this type's bus. The caller owns
    // the returned device.
    if (output == testDeviceName || input == testDeviceName)
        return new AudioIODevice (bus);
    return nullptr;
}
} // namespace Virodad::TestHostIo
