#include "widgets/FrequencyGrid.h"

#include <cmath>

namespace Virodad
{
namespace
{
double labelFrequency (const juce::String& label)
{
    return label.endsWith ("k") ? label.dropLastCharacters (1).getDoubleValue() * 1000.0 : label.getDoubleValue();
}
} // namespace

float frequencyGridX (float left, float width, double frequencyHz)
{
    if (frequencyHz <= 0.0)
        return left;
    return left + width * (float) (std::log (frequencyHz / 20.0) / std::log (1000.0));
}

juce::StringArray frequencyGridLabels (bool compactLabels, float plotWidth)
{
    if (compactLabels || plotWidth < 240.0f)
        return { "100", "1k", "10k" };
    return { "50", "100", "200", "500", "1k", "2k", "5k", "10k" };
}

void drawFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour gridColour,
                        juce::Colour labelColour, double lowerHz, double upperHz, bool compactLabels,
                        float labelWidth, const juce::String& unit)
{
    const float top = plot.getY() + 1.0f, bottom = plot.getBottom() - 1.0f;
    if (bottom > top)
    {
        g.setColour (gridColour.withMultipliedAlpha (0.4f));
        for (double decade : {10.0, 100.0, 1000.0, 10000.0})
            for (int m = 2; m <= 9; ++m)
                if (const double f = m * decade; f > lowerHz && f < upperHz)
                    g.drawVerticalLine (juce::roundToInt (frequencyGridX (plot.getX(), plot.getWidth(), f)), top, bottom);

        g.setColour (gridColour.brighter (0.1f));
        for (double f : {100.0, 1000.0, 10000.0})
            g.drawVerticalLine (juce::roundToInt (frequencyGridX (plot.getX(), plot.getWidth(), f)), top, bottom);
    }

    g.setColour (labelColour);
    g.setFont (juce::Font (10.0f));
    for (const auto& label : frequencyGridLabels (compactLabels, plot.getWidth()))
    {
        const float x = frequencyGridX (plot.getX(), plot.getWidth(), labelFrequency (label));
        g.drawText (label + unit, juce::Rectangle<float> (x - labelWidth * 0.5f, plot.getBottom(), labelWidth, 12.0f),
                    juce::Justification::centred, false);
    }
}
} // namespace Virodad
