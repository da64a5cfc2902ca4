#pragma once

#include "SfzPlayerHelpers.h"
#include "support/realtime/RealtimeChecker.h"

#include "instruments/InternalInstrumentProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace VirodadTest
{
// Renders an engine for `total` samples in blocks as the host does (parameters
// synced, then the block with its events), the real-time checker armed over every
// render; fails the test when the audio thread allocated, locked, waited or wrote.
inline juce::AudioBuffer<float> renderBlocks (InternalInstrumentProcessor& engine, int total,
                                              const std::vector<TimedEvent>& events = {}, int blockSize = 128,
                                              int channels = 2)
{
    juce::AudioBuffer<float> out (channels, total), block (channels, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    RealtimeCounts counts;
    {
        RealtimeChecker checker;
        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            block.setSize (channels, n, false, false, true);
            block.clear();
            midi.clear();
            for (const auto& e : events)
                if (e.sample >= start && e.sample < start + n)
                    midi.addEvent (e.message, e.sample - start);
            engine.syncParameters();
            engine.render (block, midi);
            for (int c = 0; c < channels; ++c)
                out.copyFrom (c, start, block, c, 0, n);
        }
        counts = checker.counts();
    }
    EXPECT_TRUE (counts.clean()) << describe (counts);
    return out;
}
} // namespace VirodadTest
