/*
 * Builds the star as one closed path, going round the area's centre and adding an outer point and
 * an inner one in turn.
 */
#include "widgets/StarIcon.h"

#include <cmath>

namespace Virodad
{
void drawStarIcon (juce::Graphics& g, juce::Rectangle<int> area, bool filled)
{
    const float cx = (float) (area.getX() + area.getWidth() / 2), cy = (float) (area.getY() + area.getHeight() / 2);
    const float outer = (float) area.getWidth() * 0.5f, inner = outer * 0.5f;
    juce::Path star;
    for (int i = 0; i < 5; ++i)
    {
        // Subtracting a quarter turn puts point 0 at the top. For i = 1, a is 72 - 90 = -18
        // degrees and b is 18 degrees, halfway to the next outer point.
        const float a = (float) i * juce::MathConstants<float>::twoPi / 5.0f - juce::MathConstants<float>::halfPi;
        const float b = a + juce::MathConstants<float>::pi / 5.0f;
        if (i == 0)
            star.startNewSubPath (cx + outer * std::cos (a), cy + outer * std::sin (a));
        else
            star.lineTo (cx + outer * std::cos (a), cy + outer * std::sin (a));
        star.lineTo (cx + inner * std::cos (b), cy + inner * std::sin (b));
    }
    star.closeSubPath();
    if (filled)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (1.0f));
}
} // namespace Virodad
