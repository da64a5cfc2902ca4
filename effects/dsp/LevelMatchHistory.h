#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

// Rings of the newest unprocessed input of a dynamics effect, which the
// editor's level matching copies out. The audio thread appends; a reader
// takes a consistent copy through copyNewest, which retries while an append
// overlaps it (a sequence count), so neither side waits for the other.
class LevelMatchHistory
{
public:
    static constexpr int maxChannels = 12;

    // Capacity per channel = max(1, ceil(sr * seconds)) + max(1, ceil(sr * 0.25)); 0 without a rate.
    void prepare (double sampleRate, double seconds);
    void append (const juce::AudioBuffer<float>& buffer) noexcept;

    int capacity() const noexcept { return ringCapacity; }
    juce::int64 newestPosition() const noexcept { return written.load (std::memory_order_acquire); }
    // Copies the newest count samples of a channel (oldest first); false when
    // fewer exist or the channel has no ring.
    bool copyNewest (int channel, float* destination, int count) const noexcept;

private:
    int ringCapacity = 0;
    std::vector<std::vector<float>> rings; // the first two channels are allocated
    int writePosition = 0;
    std::atomic<juce::int64> written{0};
    std::atomic<unsigned> sequence{0};
};
