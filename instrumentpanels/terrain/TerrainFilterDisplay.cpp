/*
 * Paints the terrain panel's filter plot from the cutoff and resonance held by the display. The
 * background panel comes first, then grid, labels, response curve, cutoff line and title, so that
 * later layers stay readable over earlier ones. Two small mappings turn hertz and decibels into
 * pixels for the grid, the labels and the cutoff line.
 */
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

TerrainInstrumentPanel::FilterVisualizer::FilterVisualizer()
{
    cutoff = 20000.0f;
    resonance = 0.0f;
}

void TerrainInstrumentPanel::FilterVisualizer::paintContent (juce::Graphics& g)
{
    const auto outer = getLocalBounds().toFloat().reduced (1.0f);
    if (outer.getWidth() <= 0.0f || outer.getHeight() <= 0.0f)
        return;
    Virodad::fillThemedPanel (g, outer, 3.0f);
    const auto plot = outer.reduced (3.0f);
    const float L = plot.getX(), T = plot.getY(), W = plot.getWidth(), H = plot.getHeight(), B = T + H;
    if (W < 4.0f || H < 4.0f)
        return;
    // Logarithmic, so equal frequency ratios get equal widths: 20 Hz falls on the left edge, 20
    // kHz on the right, and about 632 Hz in the middle.
    auto xOf = [&] (float f) { return L + std::log (f / 20.0f) / std::log (1000.0f) * W; };
    // The plot spans 48 dB, from +12 at the top to -36 at the bottom, which puts 0 dB a quarter of
    // the way down and -12 dB halfway.
    auto yOf = [&] (float db) { return T - (db - 12.0f) / 48.0f * H; };

    g.setColour (juce::Colour (0xff252528));
    for (float f : {100.0f, 1000.0f, 10000.0f})
        g.drawLine (xOf (f), T + 1.0f, xOf (f), B - 1.0f);
    for (float db : {0.0f, -12.0f, -24.0f})
        g.drawLine (L + 1.0f, yOf (db), L + W - 1.0f, yOf (db));

    const juce::Font labelFont (7.5f);
    g.setFont (labelFont);
    g.setColour (juce::Colour (0xff606066));
    // Each label only where it fits inside the plot.
    const std::pair<float, const char*> frequencies[] = {{100.0f, "100"}, {1000.0f, "1k"}, {10000.0f, "10k"}};
    for (const auto& [f, text] : frequencies)
    {
        const float x = xOf (f) + 1.0f, w = std::ceil (labelFont.getStringWidthFloat (text));
        if (H >= 9.0f && x + w <= L + W)
            g.drawText (text, juce::Rectangle<float> (x, B - 9.0f, w, 9.0f), juce::Justification::centredLeft, false);
    }
    const std::pair<float, const char*> levels[] = {{0.0f, "0"}, {-12.0f, "-12"}, {-24.0f, "-24"}};
    for (const auto& [db, text] : levels)
    {
        const float y = yOf (db) + 1.0f, w = std::ceil (labelFont.getStringWidthFloat (text));
        if (y + 9.0f <= B && L + 1.0f + w <= L + W)
            g.drawText (text, juce::Rectangle<float> (L + 1.0f, y, w, 9.0f), juce::Justification::centredLeft, false);
    }

    paintFilterResponseCurve (g, plot, [this] (float f) { return levelAt (f); }, 1.0f);

    // The limit keeps the logarithm defined and the line inside the plot; rounding down puts it on
    // a whole pixel.
    const float cx = std::floor (xOf (juce::jlimit (20.0f, 20000.0f, cutoff)));
    g.setColour (juce::Colour (0xffff88aa).withAlpha (0.3f));
    g.fillRect (juce::Rectangle<float> (cx, T + 1.0f, 1.0f, H - 2.0f));

    title.paintTitle (g, plot.withTrimmedRight (10.0f), juce::Justification::topRight);
}
