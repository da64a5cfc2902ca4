/*
 * Places frequencies on a logarithmic axis from 20 Hz to 20 kHz and draws grid lines and labels
 * through that one mapping, so both line up.
 */
#include "widgets/FrequencyGrid.h"

#include <cmath>

namespace Virodad
{
namespace
{
// "2k" gives 2000 and "50" gives 50.
double labelFrequency (const juce::String& label)
{
    return label.endsWith ("k") ? label.dropLastCharacters (1).getDoubleValue() * 1000.0 : label.getDoubleValue();
}
} // namespace

float frequencyGridX (float left, float width, double frequencyHz)
{
    // The logarithm has no finite value here, so such input goes to the left edge.
    if (frequencyHz <= 0.0)
        return left;
    // The axis spans a ratio of 1000, so 200 Hz, ten times the start, lies one third across: 100
    // px into a 300 px plot. Frequencies beyond the range land outside the plot.
    return left + width * (float) (std::log (frequencyHz / 20.0) / std::log (1000.0));
}

juce::StringArray frequencyGridLabels (bool compactLabels, float plotWidth)
{
    if (compactLabels || plotWidth < 240.0f)
        return { "100", "1k", "10k" };
    return { "50", "100", "200", "500", "1k", "2k", "5k", "10k" };
}

void drawFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour gridColour,
                        juce::Colour labelColour, double lowerHz, double upperHz, float labelHeight,
                        const juce::String& suffix, bool compactLabels, float labelWidth, bool wholePixelLeft)
{
    const auto xOf = [&plot] (double hz) { return frequencyGridX (plot.getX(), plot.getWidth(), hz); };
    const float top = plot.getY() + 1.0f, bottom = plot.getBottom() - 1.0f;
    if (bottom > top)
    {
        g.setColour (gridColour.withMultipliedAlpha (0.4f));
        // Multiples 2 to 9 give 20, 30 up to 90, then 200 and so on; the powers of ten are left to
        // the brighter pass below. Both limits are exclusive.
        for (double decade : {10.0, 100.0, 1000.0, 10000.0})
            for (int m = 2; m <= 9; ++m)
                if (const double f = m * decade; f > lowerHz && f < upperHz)
                    g.drawVerticalLine ((int) xOf (f), top, bottom);

        g.setColour (gridColour.brighter (0.1f));
        for (double f : {100.0, 1000.0, 10000.0})
            g.drawVerticalLine ((int) xOf (f), top, bottom);
    }

    g.setColour (labelColour);
    for (const auto& label : frequencyGridLabels (compactLabels, plot.getWidth()))
    {
        // Centres the label box on its frequency.
        const float left = xOf (labelFrequency (label)) - labelWidth * 0.5f;
        g.drawText (label + suffix,
                    juce::Rectangle<float> (wholePixelLeft ? std::floor (left) : left, plot.getBottom() + 1.0f, labelWidth,
                                            labelHeight),
                    juce::Justification::centred, false);
    }
}
} // namespace Virodad
