/*
 * Keeps the newest samples in a ring and draws one window of them as a line. pushSamples writes
 * the ring, findTrigger picks a start at a rising zero crossing so that a steady wave stands
 * still, and paint spreads the window over the width.
 */
#include "widgets/OscilloscopeView.h"

#include "theme/ThemePalette.h"

#include <cmath>

OscilloscopeView::OscilloscopeView()
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
}

void OscilloscopeView::pushSamples (const float* mono, int n) noexcept
{
    if (mono == nullptr || n <= 0)
        return;
    // Only the newest ring's worth matters.
    if (n > ringSize)
    {
        mono += n - ringSize;
        n = ringSize;
    }
    for (int i = 0; i < n; ++i)
    {
        const float v = mono[i];
        // A NaN or infinity becomes 0, so it cannot reach the path as a coordinate.
        ring[(size_t)writeIndex] = std::isfinite (v) ? juce::jlimit (-1.0f, 1.0f, v) : 0.0f;
        writeIndex = (writeIndex + 1) % ringSize;
    }
    filled = juce::jmin (ringSize, filled + n);
}

void OscilloscopeView::clear() noexcept
{
    ring.fill (0.0f);
    writeIndex = filled = 0;
}

int OscilloscopeView::findTrigger() const noexcept
{
    const int newestStart = writeIndex - windowSize; // the free-running window
    // The latest crossing that still leaves a whole window after it, searched
    // back over the samples that were written (never the ring's stale zeros).
    const int oldest = writeIndex - filled + 1;
    // Runs only with more than windowSize samples written; otherwise the free-running window is
    // used. start can be negative and % keeps the sign, hence the added ringSize: in a ring of 8,
    // -3 becomes 5.
    for (int start = newestStart; start >= oldest; --start)
        if (sampleAt (start - 1) < 0.0f && sampleAt (start) >= 0.0f)
            return ((start % ringSize) + ringSize) % ringSize;
    return ((newestStart % ringSize) + ringSize) % ringSize;
}

void OscilloscopeView::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (w <= 1 || h <= 1 || filled == 0)
        return;
    const auto& palette = ThemePalette::instance();
    const int start = findTrigger();
    // At height 100 the centre is 50, a sample of +1 lands at 5 and -1 at 95.
    const float centre = (float)(h / 2), scale = 0.45f * (float)h;
    juce::Path trace;
    for (int x = 0; x < w; ++x)
    {
        const float y = centre - scale * sampleAt (start + x * windowSize / w);
        if (x == 0)
            trace.startNewSubPath (0.0f, y);
        else
            trace.lineTo ((float)x, y);
    }
    g.setColour (palette.app.visualizer.waveformLeft.withAlpha (0.9f));
    g.strokePath (trace, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
