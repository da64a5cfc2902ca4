#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// The last 32768 stereo frames of the master bus, for scopes and analysers.
// Hand-off: one writer (the render) stores the frames of a block and then
// advances the total; readers keep their own position and copy what is new.
// A reader that falls more than the ring behind skips to the oldest frame
// still held. A frame is stored and loaded whole (relaxed atomics, plain moves
// here), so a reader overtaken mid-copy gets newer frames, never torn ones.
// Allocated once; nothing to retire.
class OutputTap
{
public:
    static constexpr int64_t capacity = 32768;

    OutputTap();

    // Audio thread: channel 0 and 1 of the block (channel 0 twice for mono).
    void write (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // Any thread: copies new frames from `position` on and advances it; returns how many.
    int read (int64_t& position, float* left, float* right, int maxFrames) const noexcept;

    int64_t totalFrames() const noexcept { return total.load (std::memory_order_acquire); }

private:
    struct Frames
    {
        std::array<float, capacity> left{};
        std::array<float, capacity> right{};
    };
    std::unique_ptr<Frames> frames;
    std::atomic<int64_t> total{0};
};

// Interleaved stereo frames of the final output for the control server's
// monitor stream. Hand-off: a lock-free FIFO; the audio thread writes what
// fits and drops the rest, the reader drains every 50 ms. Nothing to retire.
class MonitorTap
{
public:
    static constexpr int capacityFrames = 16384;

    MonitorTap();

    // Audio thread; nothing while disabled.
    void push (const juce::AudioBuffer<float>& buffer) noexcept;

    // Reader: up to maxFrames interleaved frames; returns how many.
    int pop (float* interleaved, int maxFrames) noexcept;
    void reset() noexcept { fifo.reset(); }

    std::atomic<bool> enabled{false};
    std::atomic<double> sampleRate{48000.0};

private:
    juce::AbstractFifo fifo{capacityFrames};
    std::unique_ptr<float[]> storage;
};
