#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

// The newest unprocessed input of a dynamics effect, which its editor's level
// matching copies out. One writer (the audio thread) appends; readers on the
// message thread copy without a lock.
//
// Hand-over: the writer publishes reservedEnd before copying a block and
// committedEnd after it; a reader picks its range from committedEnd and,
// after copying, checks against reservedEnd that the writer did not overtake
// it (the 0.25 s beyond the capture length is that margin); samples are
// stored and loaded as relaxed atomics, so an overtaken copy is only stale. Channel arrays
// beyond the first two are made on the message thread, zero-filled, then
// published through their pointer; the writer skips a null pointer. Arrays
// are freed only by prepare and the destructor, never while a block runs.
class InputHistoryRing
{
public:
    static constexpr int maxChannels = 12;

    // Capture length = max(1, ceil(sr * seconds)); ring = that + max(1, ceil(sr * 0.25)); 0 without a rate.
    void prepare (double sampleRate, double seconds);
    void ensureChannel (int channel);
    // Makes the channels the input has been using beyond the first two.
    void allocateExtraChannels();
    void write (const juce::AudioBuffer<float>& block) noexcept;
    // The latest count samples of every channel in use; false when they are not all there.
    bool readLatest (juce::AudioBuffer<float>& out, int count) const;

    int ringLength() const noexcept { return length; }
    int captureLength() const noexcept { return capture; }
    double getSampleRate() const noexcept { return sampleRate; }
    int channelsInUse() const noexcept { return inUse.load (std::memory_order_acquire); }
    juce::int64 committed() const noexcept { return committedEnd.load (std::memory_order_acquire); }

private:
    int length = 0, capture = 0;
    double sampleRate = 0.0;
    std::array<std::unique_ptr<float[]>, maxChannels> arrays;
    std::array<std::atomic<float*>, maxChannels> published{};
    std::array<std::atomic<juce::int64>, maxChannels> firstWritten{};
    std::atomic<int> inUse{0};
    std::atomic<juce::int64> validFrom{0}, reservedEnd{0}, committedEnd{0};
};
