/*
 * Hands rendered stereo frames from the audio thread to readers without making the writer wait.
 * OutputTap overwrites its oldest frames and lets each reader compare its own position with a
 * running total. MonitorTap passes frames through a FIFO where reading consumes them. In both,
 * samples are stored before the count that announces them is advanced.
 */
#include "engine/metering/OutputTaps.h"

#include <algorithm>
#include <atomic>

OutputTap::OutputTap() : frames (std::make_unique<Frames>()) {}

void OutputTap::write (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int n = std::min (numSamples, buffer.getNumSamples());
    if (n <= 0 || buffer.getNumChannels() < 1)
        return;

    const bool silent = buffer.hasBeenCleared();
    const float* l = buffer.getReadPointer (0);
    const float* r = buffer.getReadPointer (std::min (1, buffer.getNumChannels() - 1));
    // Relaxed is enough here because the writer is the only one to change the total.
    int64_t at = total.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i, ++at)
    {
        // The total keeps growing and only the index wraps: frame 32770 lands in slot 2.
        const auto index = (size_t)(at % capacity);
        std::atomic_ref<float> (frames->left[index]).store (silent ? 0.0f : l[i], std::memory_order_relaxed);
        std::atomic_ref<float> (frames->right[index]).store (silent ? 0.0f : r[i], std::memory_order_relaxed);
    }
    total.store (at, std::memory_order_release); // after the frames
}

int OutputTap::read (int64_t& position, float* left, float* right, int maxFrames) const noexcept
{
    if (left == nullptr || right == nullptr || maxFrames <= 0)
        return 0;

    // Pairs with the release in write, making the frames counted by this total visible.
    const int64_t written = total.load (std::memory_order_acquire);
    if (position > written)
        position = written; // the tap was reset
    if (position == written)
        return 0;
    // With position 0 and 40000 written, reading resumes at 7232, the oldest frame still held.
    if (written - position > capacity)
        position = written - capacity;

    // Frames beyond maxFrames are left for the next call, since position advances only by n.
    const int n = (int)std::min<int64_t> (maxFrames, written - position);
    for (int i = 0; i < n; ++i)
    {
        const auto index = (size_t)((position + i) % capacity);
        left[i] = std::atomic_ref<float> (frames->left[index]).load (std::memory_order_relaxed);
        right[i] = std::atomic_ref<float> (frames->right[index]).load (std::memory_order_relaxed);
    }
    position += n;
    return n;
}

MonitorTap::MonitorTap() : storage (std::make_unique<float[]> ((size_t)capacityFrames * 2)) {}

void MonitorTap::push (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    if (!enabled.load (std::memory_order_acquire) || n <= 0 || buffer.getNumChannels() < 1)
        return;

    const bool silent = buffer.hasBeenCleared();
    const float* l = buffer.getReadPointer (0);
    const float* r = buffer.getReadPointer (std::min (1, buffer.getNumChannels() - 1));
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // The free space may wrap, hence two runs; together they can be shorter than n when the reader
    // lags.
    fifo.prepareToWrite (n, start1, size1, start2, size2);

    // Counts across both fills, so the second run continues where the first stopped.
    int frame = 0;
    auto fill = [&] (int start, int size)
    {
        for (int i = 0; i < size; ++i, ++frame)
        {
            storage[(size_t)(2 * (start + i))] = silent ? 0.0f : l[frame];
            storage[(size_t)(2 * (start + i) + 1)] = silent ? 0.0f : r[frame];
        }
    };
    fill (start1, size1);
    fill (start2, size2);
    fifo.finishedWrite (size1 + size2); // what did not fit is dropped
}

int MonitorTap::pop (float* interleaved, int maxFrames) noexcept
{
    if (interleaved == nullptr || maxFrames <= 0)
        return 0;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (maxFrames, start1, size1, start2, size2);
    // Offsets and sizes are in frames, doubled for the two interleaved floats. An empty FIFO gives
    // zero sizes and a return of 0.
    std::copy (storage.get() + 2 * start1, storage.get() + 2 * (start1 + size1), interleaved);
    std::copy (storage.get() + 2 * start2, storage.get() + 2 * (start2 + size2), interleaved + 2 * size1);
    fifo.finishedRead (size1 + size2);
    return size1 + size2;
}
