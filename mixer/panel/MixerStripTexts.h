#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace Virodad::Mixer
{
struct ChannelVM;

// The monitor input level bar's reading: the bar spans -100 dB to +20 dB.
juce::String inputLevelText (float level);

// The delay bar's reading. A track shows its trim in milliseconds and samples,
// after the compensation the engine applies to it; the master shows the round
// trip through the device (input and output latency) and the plug-in delays.
juce::String delayBarText (const ChannelVM& c, double sampleRate, std::pair<int, int> deviceLatency);
} // namespace Virodad::Mixer
