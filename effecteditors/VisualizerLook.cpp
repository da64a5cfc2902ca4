/*
 * Provides the drawing steps shared by the small effect views. A view calls paintBackground first
 * and passes the plot it returns to the line, curve and label-size functions. Grid and label
 * colours are fixed, while amountColour reads the theme's accent on each call.
 */
#include "effecteditors/VisualizerLook.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

namespace VisualizerLook
{
// A 100 x 60 view gets a 98 x 58 panel and a 92 x 50 plot. At 19 px wide the plot would be 11 px,
// so an empty rectangle is returned, though the panel has been filled.
juce::Rectangle<float> paintBackground (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto b = bounds.toFloat();
    Virodad::fillThemedPanel (g, {b.getX() + 1.0f, b.getY() + 1.0f, juce::jmax (b.getWidth() - 2.0f, 0.0f),
                                  juce::jmax (b.getHeight() - 2.0f, 0.0f)},
                              3.0f);
    const juce::Rectangle<float> plot (b.getX() + 4.0f, b.getY() + 5.0f, juce::jmax (b.getWidth() - 8.0f, 0.0f),
                                       juce::jmax (b.getHeight() - 10.0f, 0.0f));
    return plot.getWidth() < 12.0f || plot.getHeight() < 12.0f ? juce::Rectangle<float>() : plot;
}

bool showsLabels (juce::Rectangle<float> plot) noexcept { return plot.getWidth() >= 62.0f && plot.getHeight() >= 46.0f; }

void verticalLine (juce::Graphics& g, float x, juce::Rectangle<float> plot)
{
    g.setColour (gridColour);
    // The position is cut to a whole pixel, so 10.9 draws in column 10 and the line stays one
    // sharp pixel wide.
    g.drawVerticalLine ((int) x, plot.getY(), plot.getBottom());
}

void horizontalLine (juce::Graphics& g, float y, juce::Rectangle<float> plot, bool centre)
{
    g.setColour (centre ? gridColour.brighter (0.07f) : gridColour);
    g.drawHorizontalLine ((int) y, plot.getX(), plot.getRight());
}

juce::Colour amountColour (float amount)
{
    // NaN and infinities count as 0 here, before they can reach the colour. An amount of 0.5 keeps
    // 60 % of the accent's saturation, and 0 still keeps 20 %.
    const auto a = std::isfinite (amount) ? juce::jlimit (0.0f, 1.0f, amount) : 0.0f;
    const auto c = ThemePalette::instance().accent.primary;
    return c.withSaturation (c.getSaturation() * (a * 0.8f + 0.2f));
}

void drawCurve (juce::Graphics& g, const juce::Path& curve, const juce::Path& fill, juce::Rectangle<float> plot,
                float levelY, juce::Colour colour)
{
    Virodad::fillPathWithLevelGradient (g, fill, plot, levelY, colour);
    Virodad::strokeGlowPath (g, curve, colour, 1.0f);
}

void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification j)
{
    g.setColour (labelColour);
    g.setFont (juce::Font (labelHeight));
    g.drawText (text, area.toNearestInt(), j, false);
}
} // namespace VisualizerLook
