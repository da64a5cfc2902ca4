/*
 * Draws a waveform with one lane per channel, as an interpolated line when zoomed in and as a
 * filled envelope with an RMS body when zoomed out. paint divides the height and calls paintLane
 * per channel, which reads either raw samples or the buckets of a summary level. summaryLevelFor
 * chooses such a level for a zoom. An overlay draws the waveform alone, without guide lines, clip
 * marks or separators.
 */
#include "editors/sample/SampleChannelPainter.h"

#include "widgets/RulerPainters.h"

#include <cmath>
#include <vector>

namespace Virodad
{
void SampleChannelPainter::paint (juce::Graphics& g, int width, int height, int firstX, int lastX, juce::Colour colour,
                                  bool overlay) const
{
    const int channels = audio.getNumChannels();
    if (channels <= 0 || audio.getNumSamples() <= 0 || height <= 0)
        return;
    // Fractional, so the lanes fill the height exactly: 101 pixels and two channels give 50.5
    // each.
    const float laneHeight = (float)height / (float)channels;
    for (int ch = 0; ch < channels; ++ch)
        paintLane (g, ch, laneHeight * (float)ch, laneHeight, width, juce::jmax (0, firstX), juce::jmin (width, lastX),
                   colour, overlay, ch == channels - 1);
}

void SampleChannelPainter::paintLane (juce::Graphics& g, int channel, float laneTop, float laneHeight, int width,
                                      int firstX, int lastX, juce::Colour colour, bool overlay, bool last) const
{
    // V is the lane's centre and U the pixel distance for full scale, so a value v is drawn at V -
    // v * U. For a lane 51 high at 0 they are 25.5 and 25, which keeps the peaks at 0.5 and 50.5.
    const float V = laneTop + laneHeight * 0.5f, U = (laneHeight - 1.0f) * 0.5f;
    const auto w = (float)width;
    if (!overlay)
    {
        const auto line = [&] (float y, juce::Colour c)
        {
            g.setColour (c);
            g.fillRect (0.0f, std::floor (y), w, 1.0f); // whole pixels: a crisp line
        };
        // The order matters in low lanes, where the lines fall on the same pixels: outer covers
        // inner, and centre covers both.
        line (V - U + 1.0f, lines.inner);
        line (V + U - 1.0f, lines.inner);
        line (V - U, lines.outer);
        line (V + U, lines.outer);
        line (V, lines.centre);
    }
    const int n = audio.getNumSamples();
    const float* x = audio.getReadPointer (channel);
    const auto clampGain = [this] (float v) { return juce::jlimit (-1.0f, 1.0f, v * gain); };
    {
        // Clip marks are collected over the lane and drawn when this scope ends.
        std::unique_ptr<ClipMarkPainter> marks;
        if (!overlay)
            marks = std::make_unique<ClipMarkPainter> (g, std::floor (V - U), std::ceil (V + U)); // whole pixels

        // At most one sample per pixel: each column interpolates between two samples. With
        // firstSample 10 and 0.25 samples per pixel, px 6 is at 11.5, halfway between samples 11
        // and 12.
        if (samplesPerPixel <= 1.0)
        {
            juce::Path path;
            for (int px = firstX; px < lastX; ++px)
            {
                const double p = firstSample + px * samplesPerPixel;
                // The clamps on i, j and t hold the first or last sample's value for columns
                // beyond the audio.
                const int i = juce::jlimit (0, n - 1, (int)std::floor (p));
                const int j = juce::jlimit (0, n - 1, i + 1);
                const auto t = (float)juce::jlimit (0.0, 1.0, p - i);
                const float v = clampGain (x[i] + (x[j] - x[i]) * t);
                if (px == firstX)
                    path.startNewSubPath ((float)px, V - v * U);
                else
                    path.lineTo ((float)px, V - v * U);
                if (marks != nullptr)
                {
                    // Both samples past full scale, on the same side.
                    const float a = x[i] * gain, b = x[j] * gain;
                    // Passes the values before clamping, as the drawn line never goes past full
                    // scale. The smaller one exceeds 1 only if both do: 1.2 and 0.9 give 0.9.
                    marks->addColumn ((float)px, juce::jmin (a, b), juce::jmax (a, b));
                }
            }
            g.setColour (colour.brighter (0.15f));
            g.strokePath (path, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else
        {
            const int count = juce::jmax (0, lastX - firstX);
            std::vector<juce::Point<float>> tops, bottoms, rmsTops, rmsBottoms;
            tops.reserve ((size_t)count);
            bottoms.reserve ((size_t)count);
            rmsTops.reserve ((size_t)count);
            rmsBottoms.reserve ((size_t)count);
            bool anyRms = false;
            for (int px = firstX; px < lastX; ++px)
            {
                // Computed in 64 bits, so columns far past the audio can be rejected before
                // narrowing to int. b is included and is also the next column's first sample, so
                // neighbouring columns join: at 4 samples per pixel from 0, px 2 covers 8 to 12.
                const auto a64 = (juce::int64)(firstSample + px * samplesPerPixel);
                const auto b64 = juce::jmin ((juce::int64)(firstSample + (px + 1) * samplesPerPixel), (juce::int64)n - 1);
                if (a64 > n - 1 || b64 < 0)
                    continue;
                const int a = (int)juce::jmax<juce::int64> (0, a64), b = (int)juce::jmax<juce::int64> (a, b64);
                // Starting at 0 makes every column reach the centre line, even if its samples all
                // lie on one side.
                float mn = 0.0f, mx = 0.0f, pairHigh = 0.0f, pairLow = 0.0f;
                double rms = 0.0;
                const bool fromLevel = level != nullptr && channel < (int)level->channels.size() && level->bucketSize > 0;
                if (fromLevel)
                {
                    const auto& row = level->channels[(size_t)channel];
                    // Takes whole buckets, so the column may include samples slightly outside a to
                    // b. With buckets of 4, samples 8 to 12 use buckets 2 and 3.
                    const int k0 = juce::jlimit (0, level->bucketCount - 1, a / level->bucketSize);
                    const int k1 = juce::jlimit (k0, level->bucketCount - 1, b / level->bucketSize);
                    double squares = 0.0;
                    for (int k = k0; k <= k1; ++k)
                    {
                        const auto& bucket = row[(size_t)k];
                        mn = juce::jmin (mn, bucket.minimum);
                        mx = juce::jmax (mx, bucket.maximum);
                        // The body values are shares of the bucket's peak, 65535 being the peak
                        // itself. They stand in for the sample pairs that the raw branch compares.
                        pairHigh = juce::jmax (pairHigh, bucket.positiveBody / 65535.0f * bucket.maximum);
                        pairLow = juce::jmin (pairLow, bucket.negativeBody / 65535.0f * bucket.minimum);
                        const double r = bucket.rms / 32767.5;
                        squares += r * r;
                    }
                    // Averages the squares, not the RMS values, with equal weight per bucket.
                    // Without RMS data it stays 0 and no body is drawn.
                    if (level->hasRms)
                        rms = std::sqrt (squares / (k1 - k0 + 1));
                }
                else
                {
                    double squares = 0.0;
                    for (int i = a; i <= b; ++i)
                    {
                        mn = juce::jmin (mn, x[i]);
                        mx = juce::jmax (mx, x[i]);
                        squares += (double)x[i] * x[i];
                    }
                    rms = std::sqrt (squares / (b - a + 1));
                    for (int i = a; i <= juce::jmin (b, n - 2); ++i) // pairs reach one sample on
                    {
                        // A pair counts by its weaker sample, so a lone peak of 1.2 beside 0.3
                        // gives only 0.3.
                        pairHigh = juce::jmax (pairHigh, juce::jmin (x[i], x[i + 1]));
                        pairLow = juce::jmin (pairLow, juce::jmax (x[i], x[i + 1]));
                    }
                }
                const float top = V - clampGain (mx) * U, bottom = V - clampGain (mn) * U;
                const float r = juce::jlimit (0.0f, 1.0f, (float)rms * gain) * U;
                anyRms = anyRms || r > 0.0f;
                const auto fx = (float)px;
                tops.push_back ({fx, top});
                bottoms.push_back ({fx, bottom});
                // Keeps the RMS body inside the envelope. If a column has no negative samples,
                // bottom is V and the body ends there too.
                rmsTops.push_back ({fx, juce::jmax (V - r, top)});
                rmsBottoms.push_back ({fx, juce::jmin (V + r, bottom)});
                if (marks != nullptr)
                    marks->addColumn (fx, pairHigh * gain, pairLow * gain);
            }
            // Runs along the upper points from left to right and back along the lower ones, so
            // both lists must hold the same columns in the same order.
            const auto outline = [] (const std::vector<juce::Point<float>>& upper,
                                     const std::vector<juce::Point<float>>& lower)
            {
                juce::Path p;
                if (upper.empty())
                    return p;
                p.startNewSubPath (upper.front());
                for (size_t i = 1; i < upper.size(); ++i)
                    p.lineTo (upper[i]);
                for (auto it = lower.rbegin(); it != lower.rend(); ++it)
                    p.lineTo (*it);
                p.closeSubPath();
                return p;
            };
            const auto shape = outline (tops, bottoms);
            const auto bright = colour.brighter (0.5f).withAlpha (0.65f), faint = colour.withAlpha (0.1f);
            {
                // The same shape is filled twice, each time clipped to one half, with the gradient
                // fading towards the centre. The clip region can only shrink, so the state must be
                // restored before the lower half is drawn.
                const juce::Graphics::ScopedSaveState save (g);
                g.reduceClipRegion (juce::Rectangle<float> (0.0f, laneTop, w, V - laneTop).getSmallestIntegerContainer());
                g.setGradientFill ({bright, 0.0f, laneTop, faint, 0.0f, V, false});
                g.fillPath (shape);
            }
            {
                const juce::Graphics::ScopedSaveState save (g);
                g.reduceClipRegion (juce::Rectangle<float> (0.0f, V, w, laneTop + laneHeight - V).getSmallestIntegerContainer());
                g.setGradientFill ({faint, 0.0f, V, bright, 0.0f, laneTop + laneHeight, false});
                g.fillPath (shape);
            }
            if (anyRms)
            {
                g.setColour (colour.brighter (0.2f).withAlpha (0.72f));
                g.fillPath (outline (rmsTops, rmsBottoms));
            }
        }
    }
    // The last lane ends at the bottom edge, so there is nothing to separate.
    if (!overlay && !last)
    {
        g.setColour (lines.separator);
        g.fillRect (0.0f, std::floor (laneTop + laneHeight), w, 1.0f);
    }
}
// Picks the coarsest level whose buckets span at most two pixels, whatever the order of the list.
// At 100 samples per pixel the limit is 200, so of 64, 128 and 256 it takes 128. Null means that
// even the finest is too coarse. The pointer refers into levels and is valid only while that
// vector is unchanged.
const WaveformLevelCache::Level* summaryLevelFor (const std::vector<WaveformLevelCache::Level>& levels,
                                                  double samplesPerPixel) noexcept
{
    const WaveformLevelCache::Level* level = nullptr;
    for (const auto& candidate : levels)
        if (candidate.bucketSize <= samplesPerPixel * 2.0 &&
            (level == nullptr || candidate.bucketSize > level->bucketSize))
            level = &candidate;
    return level;
}
} // namespace Virodad
