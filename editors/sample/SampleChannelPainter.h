#pragma once

#include "Common/WaveformLevelCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// Draws a sample's channels as lanes across a view: lane lines, then per
// pixel column the range and RMS of the samples it covers (from a peak-cache
// level when one is given), filled with a gradient outline and a brighter
// RMS body; zoomed in to a sample a pixel or closer, a line through the
// samples. Two consecutive samples past full scale mark the lane's edge.
// The overlay pass draws the shape only, for a selection's brighter copy.
// Message thread (any thread with its own Graphics).
struct SampleChannelPainter
{
    struct Lines
    {
        juce::Colour inner, outer, centre, separator;
    };

    const juce::AudioBuffer<float>& audio;
    double firstSample = 0.0;     // the sample at x = 0
    double samplesPerPixel = 1.0;
    float gain = 1.0f;            // within 0 .. 10^1.5
    const WaveformLevelCache::Level* level = nullptr;
    Lines lines;

    void paint (juce::Graphics& g, int width, int height, int firstX, int lastX, juce::Colour colour, bool overlay) const;

private:
    void paintLane (juce::Graphics& g, int channel, float laneTop, float laneHeight, int width, int firstX, int lastX,
                    juce::Colour colour, bool overlay, bool last) const;
};
// The summary level a body drawn at that many samples per pixel reads: the
// coarsest whose bins hold at most twice that; null when even the finest is coarser.
const WaveformLevelCache::Level* summaryLevelFor (const std::vector<WaveformLevelCache::Level>& levels,
                                                  double samplesPerPixel) noexcept;
} // namespace Virodad
