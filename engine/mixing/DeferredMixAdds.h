#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace Virodad
{
// The adds of a stage's mixdowns (dest[start + i] += source[i] * gain),
// gathered in job order by the stage owner and then run in slices of the
// destinations' samples, any slice on any thread: each destination sample
// still takes its adds in the gathered order, so the sum is the same to the
// bit whoever runs which slice and however many share them.
//
// Hand-off: the owner gathers with no other thread looking, then opens the
// slices (work's release); helpers claim one at a time from work (one atomic
// word of count and next, so a late claim never mixes the counts of two
// openings) and count it done (release); the owner waits for every slice
// (acquire) before it closes, and only then touches the entries again.
class DeferredMixAdds
{
public:
    static constexpr int capacity = 1024;
    static constexpr int sliceSamples = 128;

    // Gathers source's channels into dest's from destStart as
    // Virodad::addBufferWithGains would add them, with its answer; false as
    // well when there is no room left (nothing gathered: the caller adds now,
    // after run()). Owner only.
    enum class Gathered
    {
        added,
        nothing,
        noRoom
    };
    Gathered gather (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& source, int numSamples,
                     float gainL, float gainR, float monoGain, int destStart) noexcept;

    bool empty() const noexcept { return count == 0; }
    int gatheredCount() const noexcept { return count; }
    // The destinations' samples the adds reach, from 0.
    int span() const noexcept { return lastEnd; }
    int sliceCount() const noexcept { return (lastEnd + sliceSamples - 1) / sliceSamples; }

    // Owner: every gathered add now, in order, on this thread; then empty.
    void run() noexcept;
    // Owner: opens the slices for helpers.
    void open() noexcept;
    // Any thread: runs open slices while there are any; how many it ran.
    int help() noexcept;
    // Owner: runs slices until none is left, waits for those claimed by
    // helpers, then closes; empty after.
    void finish() noexcept;
    bool isOpen() const noexcept { return (work.load (std::memory_order_relaxed) >> 32) != 0; }

private:
    struct Entry
    {
        float* dest = nullptr; // the channel's first sample
        const float* source = nullptr;
        float gain = 0.0f;
        int32_t start = 0, length = 0;
    };
    void runSlice (int slice) noexcept;

    std::array<Entry, capacity> entries{};
    int count = 0, lastEnd = 0;
    std::atomic<uint64_t> work{0}; // slice count << 32 | next slice
    std::atomic<int32_t> slicesDone{0};
};
} // namespace Virodad
