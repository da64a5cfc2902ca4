#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Bus layouts the engine gives hosted plug-ins before they may render.
namespace Virodad
{
// Block size x 4, or the block size itself when that is not larger.
int largestHostedBlock (int blockSize) noexcept;

// The channels of all output buses (a disabled bus counts 0), or the total
// output channel count when that is larger.
int pluginOutputChannelCount (const juce::AudioProcessor& plugin);

// Output bus 0 becomes stereo; a plug-in that refuses keeps its own layout.
void setMainOutputBusStereo (juce::AudioProcessor& plugin);

// Switches disabled aux output buses (bus 1 on) back to their last enabled
// layout; true when a changed layout was accepted. A refusal is logged.
bool enableInstrumentAuxOutputBuses (juce::AudioProcessor& plugin);

// Main buses stereo; the sidechain input (bus 1) stereo, else mono, else off
// when one is wanted, off otherwise; every other bus off. Then the channel
// configuration and prepareToPlay with the largest block. The plug-in's
// resources are released first: a prepared plug-in takes no new buses.
void configureHostedEffectBuses (juce::AudioProcessor& plugin, double sampleRate, int blockSize, bool wantSidechain);
} // namespace Virodad
