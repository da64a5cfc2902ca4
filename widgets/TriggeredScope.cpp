/*
 * Keeps the latest samples of both channels in rings and draws them as traces. step() empties the
 * source through one reused buffer into pushSamples(), which advances the write position and fill
 * count that findTrigger() and paint() read. Both traces start at the index found on channel 0, so
 * their phase relation stays visible.
 */
#include "widgets/TriggeredScope.h"

#include <cmath>

TriggeredScope::TriggeredScope (Source s) : source (std::move (s))
{
    setOpaque (false);
    drained.clear();
}

void TriggeredScope::setTraceColour (int channel, juce::Colour colour)
{
    auto& c = traceColours[(size_t) juce::jlimit (0, numChannels - 1, channel)];
    if (c == colour)
        return;
    c = colour;
    repaint();
}

void TriggeredScope::step()
{
    if (!source)
        return;
    bool any = false;
    // A stalled message thread can find more than one buffer waiting.
    for (int round = 0; round < 16; ++round) // a whole second of backlog at most
    {
        const int n = source (drained);
        if (n <= 0)
            break;
        pushSamples (drained, n);
        any = true;
        // A buffer that is not full means the source has run dry.
        if (n < drainSize)
            break;
    }
    if (any)
        repaint();
}

void TriggeredScope::pushSamples (const juce::AudioBuffer<float>& buffer, int count) noexcept
{
    count = juce::jmin (count, buffer.getNumSamples());
    if (count <= 0 || buffer.getNumChannels() < 1)
        return;
    for (int c = 0; c < numChannels; ++c)
    {
        // A mono buffer feeds both rings.
        const float* in = buffer.getReadPointer (juce::jmin (c, buffer.getNumChannels() - 1));
        auto& ring = rings[(size_t) c];
        // Each channel starts from the same position; writeIndex moves only after both are
        // written, which keeps the rings aligned.
        int w = writeIndex;
        for (int i = 0; i < count; ++i)
        {
            const float v = in[i];
            // A NaN or infinity would otherwise reach the path's coordinates.
            ring[(size_t) w] = std::isfinite (v) ? v : 0.0f;
            w = (w + 1) % ringSize;
        }
    }
    writeIndex = (writeIndex + count) % ringSize;
    filled = juce::jmin (ringSize, filled + count);
}

int TriggeredScope::findTrigger() const noexcept
{
    const int span = juce::jmax (1, getWidth()) * samplesPerPixel;
    const int newest = writeIndex - span; // free-running when no crossing is found
    // The + 1 keeps start - 1, which the crossing test reads, among the samples already written.
    const int oldest = writeIndex - filled + 1;
    for (int start = newest; start >= oldest; --start)
        if (sampleAt (0, start - 1) <= 0.0f && sampleAt (0, start) > 0.0f)
            return ((start % ringSize) + ringSize) % ringSize;
    // Positions may be negative until here: with writeIndex 100 and a span of 1200, newest is
    // -1100, which wraps to 7092.
    return ((newest % ringSize) + ringSize) % ringSize;
}

void TriggeredScope::paint (juce::Graphics& g)
{
    const int w = getWidth();
    if (w < 2 || getHeight() < 2 || filled == 0)
        return;
    const float centre = (float) getHeight() * 0.5f, scale = centre * verticalZoom;
    const int start = findTrigger();
    for (int c = 0; c < numChannels; ++c)
    {
        juce::Path trace;
        for (int x = 0; x < w; ++x)
        {
            // The mean of the pixel's samples.
            float sum = 0.0f;
            for (int k = 0; k < samplesPerPixel; ++k)
                sum += sampleAt (c, start + x * samplesPerPixel + k);
            // At height 100 and zoom 0.8, a mean of 1 lands at y = 10 and the 1.25 limit exactly
            // at the top edge.
            const float y = centre - scale * juce::jlimit (-1.25f, 1.25f, sum / (float) samplesPerPixel);
            if (x == 0)
                trace.startNewSubPath (0.0f, y);
            else
                trace.lineTo ((float) x, y);
        }
        g.setColour (traceColours[(size_t) c]);
        g.strokePath (trace, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
}
