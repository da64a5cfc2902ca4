#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// Smooths the device output where it would jump: when playback cuts off, and
// across blocks that the audio callback outputs as silence. The jump from the
// previous block's last sample is added back as a tail that decays to nothing
// within a few milliseconds.
//
// Audio thread only, except `setSampleRate` (message thread, on preparation)
// and `requestReset` (any thread), which touch only atomics.
class OutputDeclicker
{
public:
    static constexpr int maxChannels = 16;

    void setSampleRate (double sampleRate) noexcept;
    void requestReset() noexcept;

    // At the end of every rendered block.
    void process (juce::AudioBuffer<float>& buffer, bool playingNow, bool playedPreviousBlock) noexcept;

    // For a block that is already silent because the callback skipped it.
    void processSkippedBlock (juce::AudioBuffer<float>& buffer) noexcept;

    float getDecay() const noexcept { return decay.load (std::memory_order_relaxed); }

private:
    void applyPendingReset() noexcept;
    void captureTails (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void addTails (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void rememberLastSamples (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    static int channelsOf (const juce::AudioBuffer<float>& buffer) noexcept;

    // Written on preparation while a skipped block may be running, hence atomic.
    std::atomic<float> decay{0.0f};
    std::atomic<bool> resetRequested{false};
    std::array<float, maxChannels> lastSample{};
    std::array<float, maxChannels> tail{};
    bool tailsActive = false;
    bool wasSkipped = false;
};
