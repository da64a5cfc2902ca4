#pragma once

#include "effects/hrtf/BinauralChannelRenderer.h"
#include "engine/routing/EngineRouting.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace Virodad
{
// How a multichannel master reaches the device: 0 "Discrete", 1 "Binaural", 2 "StereoFold".
enum MasterOutputMode : int
{
    discreteOutput = 0,
    binauralOutput = 1,
    stereoFoldOutput = 2
};

// "Discrete" and "Binaural" in any case give their modes, anything else the fold.
int parseMasterOutputMode (const juce::String& text) noexcept;
juce::String masterOutputModeName (int mode);
} // namespace Virodad

// Turns the master bus into the device outputs in the chosen output mode:
// channel for channel, through the binaural renderer, or folded to stereo.
// Falls back to the fold when the device has too few outputs or binaural
// rendering is unavailable, and says so in its flags.
//
// Threads: setMode on the message thread without the engine lock (the mode is
// read once per block); setLayout and prepare on the message thread under the
// engine lock (the first switch away from stereo outside it, since the
// binaural preparation allocates); render and foldDown on the audio thread.
class MasterOutputRenderer
{
public:
    void setMode (int mode);
    void setLayout (int layoutId);
    void prepare (double sampleRate, int maximumBlockSize);

    // Adds `numSamples` of the master into the device from output channel `firstChannel` on.
    void render (juce::AudioBuffer<float>& device, int firstChannel, const Virodad::BusFormat& description,
                 const juce::AudioBuffer<float>& master, int numSamples) noexcept;

    // The stereo fold-down of the master, in the renderer's scratch.
    const juce::AudioBuffer<float>& foldDown (const Virodad::BusFormat& description,
                                              const juce::AudioBuffer<float>& master, int numSamples) noexcept;

    int getMode() const noexcept { return mode.load (std::memory_order_relaxed); }
    bool isDiscreteFallback() const noexcept { return discreteFallback.load (std::memory_order_relaxed); }
    bool isBinauralUnavailable() const noexcept { return binauralUnavailable.load (std::memory_order_relaxed); }

    BinauralChannelRenderer binauralRenderer;

private:
    void updateBinaural();
    void addScratchToDevice (juce::AudioBuffer<float>& device, int firstChannel, int numSamples) noexcept;

    std::atomic<int> mode{Virodad::stereoFoldOutput};
    std::atomic<bool> discreteFallback{false};
    std::atomic<bool> binauralUnavailable{false};
    juce::AudioBuffer<float> scratch{2, 1};
    int layoutId = 0;
    double sampleRate = 0.0;
    int maxBlockSize = 1;
};
