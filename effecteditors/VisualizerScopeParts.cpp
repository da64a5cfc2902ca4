/*
 * Draws what surrounds the oscilloscope trace: a cached panel with its grid behind, and a pause
 * mark in front. Both components let mouse clicks through to whatever lies below them. Neither
 * follows the processor; the backdrop depends on size and theme, the overlay on its paused flag.
 */
#include "effecteditors/VisualizerScopeParts.h"

#include "effecteditors/VisualizerCanvas.h"
#include "theme/ResourceImages.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

VisualizerScopeBackdrop::VisualizerScopeBackdrop() { setInterceptsMouseClicks (false, false); }

void VisualizerScopeBackdrop::paint (juce::Graphics& g)
{
    // The trace repaints over it 30 times a second; the themed panel costs more than the trace.
    const auto generation = ThemePalette::instance().generation;
    // The theme's colours are fixed into the picture when it is drawn, so a theme change must
    // rebuild it just as a resize does.
    if (!picture.isValid() || picture.getWidth() != getWidth() || picture.getHeight() != getHeight() || pictureGeneration != generation)
    {
        picture = juce::Image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
        pictureGeneration = generation;
        ++builds;
        const auto b = getLocalBounds().toFloat();
        const juce::Rectangle<float> inset (2.0f, 2.0f, juce::jmax (0.0f, b.getWidth() - 4.0f), juce::jmax (0.0f, b.getHeight() - 4.0f));
        // The 18 px on the left hold the grid's labels. A 200 px wide component gives a plot
        // starting at 20 and 178 px wide, the same span layoutBody gives the scope.
        const auto plot = inset.withTrimmedLeft (juce::jmin (inset.getWidth(), 18.0f));
        // Below 8 x 8 px the picture stays fully transparent, but it is still kept and not
        // rebuilt.
        if (plot.getWidth() >= 8.0f && plot.getHeight() >= 8.0f)
        {
            juce::Graphics ig (picture);
            Virodad::fillThemedPanel (ig, plot, 3.0f);
            VisualizerCanvas::drawAmplitudeGrid (ig, inset, plot);
        }
    }
    g.drawImageAt (picture, 0, 0);
}

VisualizerPauseOverlay::VisualizerPauseOverlay() : picture (Virodad::loadResourceImage ("pause.png"))
{
    setInterceptsMouseClicks (false, false);
}

void VisualizerPauseOverlay::setPaused (bool p)
{
    if (p == paused)
        return;
    paused = p;
    // Only the mark's own square is repainted, so it must match the rectangle used in paint.
    repaint (juce::jmax (0, getWidth() - 24), 6, 18, 18);
}

void VisualizerPauseOverlay::paint (juce::Graphics& g)
{
    if (!paused)
        return;
    const float x = (float) getWidth() - 24.0f;
    if (picture.isValid())
    {
        g.setOpacity (0.85f);
        g.drawImage (picture, {x, 6.0f, 18.0f, 18.0f}, juce::RectanglePlacement::centred);
        return;
    }
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.fillRect (x, 6.0f, 5.04f, 18.0f);
    g.fillRect (x + 8.28f, 6.0f, 5.04f, 18.0f);
}
