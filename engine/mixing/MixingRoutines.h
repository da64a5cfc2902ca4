#pragma once

#include "Common/MidiMessageText.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <utility>

// The buffer additions, pan law and peak routines that the track render, the
// mixdown and the master section share. All run on render threads (or the
// message thread) and never allocate: they only write into buffers that
// already hold their samples. "Add" overwrites a destination flagged clear
// (and unflags it) and skips a source flagged clear.
namespace Virodad
{
// How the target of an addition is laid out: kind 2 is a direct
// multichannel target of `channelCount` channels, anything else a stereo pair.
struct ChannelTargetDescriptor
{
    uint8_t kind = 1;
    uint16_t channelCount = 2;
    uint16_t layoutId = 0;
};

// Channel 0 with gainL and 1 with gainR between stereo buffers; otherwise per
// shared channel (monoGain for a mono side), a mono source also into channel 1.
bool addBufferWithGains (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& source, int numSamples,
                         float gainL, float gainR, float monoGain, int destStart) noexcept;

bool addBufferToChannelPair (juce::AudioBuffer<float>& dest, int firstChannel, const ChannelTargetDescriptor& descriptor,
                             const juce::AudioBuffer<float>& source, int numSamples, float gainL, float gainR,
                             float gain, float lastChannelFactor, int destStart) noexcept;

// dest[channel][start + i] += source[i] x g, g ramping linearly from
// startGain by (endGain - startGain) / numSamples per sample.
void addWithGainRamp (juce::AudioBuffer<float>& dest, int channel, int startSample, const float* source, int numSamples,
                      float startGain, float endGain) noexcept;

// Mid/side width of the first two channels: side x w, w ramping linearly
// from `fromWidth` to `toWidth` across numSamples (1 leaves them as they are,
// 0 makes them mono).
void applyStereoWidth (juce::AudioBuffer<float>& buffer, int numSamples, float fromWidth, float toWidth) noexcept;

// Equal-power pan of tracks, instruments and slots: 0.7071 x gain on both
// sides at the centre, the whole gain on one side at either end.
std::pair<float, float> equalPowerPanGains (float pan, float gain) noexcept;

// The largest |sample x gain| of channels 0 and 1 (a mono buffer gives the
// same value twice).
std::pair<float, float> blockPeak (const juce::AudioBuffer<float>& buffer, int numSamples, float gainL,
                                   float gainR) noexcept;

// All notes off and all sound off (and reset all controllers when asked) on
// every channel whose bit (channel - 1) is clear in keepMask.
void addChannelModeMessages (juce::MidiBuffer& midi, int samplePosition, bool resetControllers,
                             uint16_t keepMask) noexcept;

// Multiplies every channel by a gain moving linearly from startGain to
// endGain across numSamples (a constant gain when both are equal).
void applyGainRamp (juce::AudioBuffer<float>& buffer, int numSamples, float startGain, float endGain) noexcept;
void applyGainRamp (juce::AudioBuffer<float>& buffer, int channel, int numSamples, float startGain,
                    float endGain) noexcept;

// The share of a gain move that one segment may take so that no gain moves
// by more than 1.0 per 5 ms; the left, right and scalar gains move in step.
float gainRampFraction (float prevL, float prevR, float prevScalar, float targetL, float targetR, float targetScalar,
                        int numSamples, double sampleRate) noexcept;

// True when any sample is NaN, infinite or above 100000 in magnitude; such a
// buffer is then cleared on all channels and flagged clear.
bool clearIfNonFinite (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
} // namespace Virodad
