/*
 * Builds the table by blending linearly between three stops.
 */
#include "theme/SpectrumGradient.h"

#include <cmath>

const std::array<juce::Colour, 12>& spectrumGradientColours()
{
    static const std::array<juce::Colour, 12> table = [] {
        const juce::Colour stops[] = {juce::Colour (0xff2696ce), juce::Colour (0xff553ac0), juce::Colour (0xffc910a5)};
        std::array<juce::Colour, 12> t;
        for (int i = 0; i < 12; ++i)
        {
            const float x = 2.0f * (float) i / 11.0f;
            // Entry 6 has x = 12 / 11, so it lies 1/11 of the way from the second stop to the
            // third. Entry 11 has x = 2; the limit keeps k at 1, so stops[k + 1] stays inside the
            // array.
            const int k = juce::jlimit (0, 1, (int) std::floor (x));
            t[(size_t) i] = stops[k].interpolatedWith (stops[k + 1], x - (float) k);
        }
        return t;
    }();
    return table;
}
