/*
 * Draws the sampler's tuning ruler and velocity curve from plain public fields. Each paintContent
 * first calls paintFrame, which fills the panel and returns the plot area, then gives up if that
 * area is too small, and finishes with the caption on top. The fields do not trigger a repaint
 * themselves, so whoever writes them must call repaint().
 */
#include "instrumentpanels/sampler/SamplerDisplays.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

namespace
{
struct Frame
{
    float px, py, pw, ph;
};

// The themed panel over the inner area (12 px kept free below it), the plot 3 px inside.
Frame paintFrame (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const float x1 = (float) bounds.getX() + 1.0f, y1 = (float) bounds.getY() + 1.0f;
    const float iw = juce::jmax ((float) bounds.getWidth() - 2.0f, 0.0f);
    const float full = juce::jmax ((float) bounds.getHeight() - 2.0f, 0.0f);
    // Bounds of 100 x 60 give an inner area of 98 x 46 and a plot of 92 x 40. The clamps stop tiny
    // bounds from producing negative sizes.
    const float ia = full - juce::jmin (12.0f, full);
    Virodad::fillThemedPanel (g, {x1, y1, iw, ia}, 3.0f);
    return {x1 + 3.0f, y1 + 3.0f, juce::jmax (iw - 6.0f, 0.0f), juce::jmax (ia - 6.0f, 0.0f)};
}

void paintCaption (juce::Graphics& g, const Frame& f, const juce::String& caption)
{
    if (caption.isEmpty())
        return;
    g.setFont (9.5f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawText (caption, juce::Rectangle<float> (f.px, f.py, f.pw, f.ph).toNearestInt(), juce::Justification::topRight,
                false);
}
} // namespace

PitchTuneVisualizer::PitchTuneVisualizer() : accentColour (ThemePalette::instance().accent.primary) {}

void PitchTuneVisualizer::paintContent (juce::Graphics& g)
{
    const auto f = paintFrame (g, getLocalBounds());
    if (f.pw < 8.0f || f.ph < 8.0f)
        return;
    // Pixels per semitone: the plot spans 48, so 96 px gives 2 px each, with zero at cx.
    const float s = f.pw / 48.0f, cx = f.px + f.pw / 2.0f, cy = f.py + f.ph / 2.0f;
    g.setColour (juce::Colour (0xff252528));
    for (int i = -24; i <= 24; ++i)
    {
        // Long ticks mark octaves, medium ones every third semitone; the remainder test works for
        // negative i too.
        const float t = i % 12 == 0 ? 6.0f : i % 3 == 0 ? 3.0f : 1.5f;
        g.drawLine (cx + (float) i * s, cy - t, cx + (float) i * s, cy + t);
    }
    g.setFont (8.0f);
    g.setColour (juce::Colour (0xff606066));
    for (int v : {-24, -12, 0, 12, 24})
        g.drawText ((v > 0 ? "+" : "") + juce::String (v), (int) (cx + (float) v * s - 14.0f), (int) (cy + 7.0f), 28, 10,
                    juce::Justification::centred, false);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawLine (f.px + 2.0f, cy, f.px + f.pw - 2.0f, cy);
    if (bendRange > 0.01f)
    {
        // The left end stops at the plot's left edge and the right end at its right edge: tune 12
        // with range 24 reaches +36 but is drawn to just short of +24.
        const float a = juce::jmax (cx + (tune - bendRange) * s, f.px + 1.0f);
        const float b = juce::jmin (cx + (tune + bendRange) * s, f.px + f.pw - 1.0f);
        g.setColour (accentColour.withAlpha (0.22f));
        g.fillRect (juce::Rectangle<float> (a, cy - 4.5f, b - a, 9.0f));
        g.setColour (accentColour.withAlpha (0.45f));
        g.drawLine (a, cy - 4.5f, a, cy + 4.5f);
        g.drawLine (b, cy - 4.5f, b, cy + 4.5f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawLine (cx, f.py + 2.0f, cx, f.py + f.ph - 2.0f);
    // The 4 px margin keeps the whole dot, radius 3.5, inside the plot at extreme tunings.
    const float x = juce::jlimit (f.px + 4.0f, f.px + f.pw - 4.0f, cx + tune * s);
    g.setColour (accentColour.brighter (0.15f));
    g.fillEllipse (x - 3.5f, cy - 3.5f, 7.0f, 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.drawEllipse (x - 3.5f, cy - 3.5f, 7.0f, 7.0f, 1.0f);
    paintCaption (g, f, caption);
}

VelocityCurveVisualizer::VelocityCurveVisualizer() : accentColour (ThemePalette::instance().accent.primary) {}

float VelocityCurveVisualizer::curveAt (int c, float v)
{
    // At velocity 0.5 the results are 0.25, about 0.71 and 0.5; all three curves meet at 0 and 1.
    return c == 1 ? v * v : c == 2 ? std::sqrt (v) : v;
}

void VelocityCurveVisualizer::paintContent (juce::Graphics& g)
{
    const auto f = paintFrame (g, getLocalBounds());
    if (f.pw < 4.0f || f.ph < 4.0f)
        return;
    g.setColour (juce::Colour (0xff252528));
    g.drawLine (f.px, f.py + f.ph, f.px + f.pw, f.py, 1.0f);
    juce::Path path;
    for (int i = 0; i <= 32; ++i)
    {
        const float v = (float) i / 32.0f;
        // Screen y grows downwards, so the curve value is subtracted from the bottom edge.
        const juce::Point<float> p (f.px + f.pw * v, f.py + f.ph - f.ph * curveAt (curve, v));
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    g.setColour (accentColour);
    g.strokePath (path, juce::PathStrokeType (1.5f));
    paintCaption (g, f, caption);
}
