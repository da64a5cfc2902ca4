#pragma once

#include "engine/HostAudioProcessor.h"
#include "support/realtime/RealtimeChecker.h"

namespace VirodadTest
{
// Renders `blocks` blocks with a render-path checker armed and returns what
// it counted; the buffers are made before it arms.
inline RealtimeCounts renderArmed (HostAudioProcessor& engine, int blocks, int blockSize, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    RealtimeChecker checker (RealtimeChecker::Reach::renderPath);
    for (int b = 0; b < blocks; ++b)
        engine.processBlock (buffer, midi);
    return checker.counts();
}
} // namespace VirodadTest
