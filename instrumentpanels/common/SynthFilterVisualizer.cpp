/*
 * Computes a second-order filter's response in dB and draws it on a logarithmic frequency axis.
 * The owner passes cutoff, resonance and mode to setValues(), which asks for a repaint;
 * paintContent() then samples levelAt() through paintFilterResponseCurve(), and levelAt() adds the
 * interpolated overlay. Mouse events go to the section title, whose hover state also selects the
 * cursor and the tooltip.
 */
#include "instrumentpanels/common/SynthFilterVisualizer.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

void SynthFilterVisualizer::setValues (float c, float r, int m)
{
    // The overlay is not part of this comparison, so an owner that changes just the overlay has to
    // call repaint() itself.
    if (c == cutoff && r == resonance && m == mode)
        return;
    cutoff = c;
    resonance = r;
    mode = m;
    repaint();
}

// Interpolates in dB over the logarithm of the frequency and holds the end levels outside the
// points. With (100, 0) and (10000, 12), 1000 Hz gives t = 0.5 and so 6 dB. The search relies on
// ascending frequencies.
float SynthFilterVisualizer::overlayAt (float f) const
{
    if (overlay.empty())
        return 0.0f;
    if (f <= overlay.front().first)
        return overlay.front().second;
    if (f >= overlay.back().first)
        return overlay.back().second;
    for (size_t n = 1; n < overlay.size(); ++n)
    {
        const auto& lo = overlay[n - 1];
        const auto& hi = overlay[n];
        if (f > hi.first)
            continue;
        const float span = std::log (hi.first / juce::jmax (lo.first, 1.0e-6f));
        // Points practically on top of each other give a span near zero, which must not become the
        // divisor below.
        if (span <= 1.0e-6f)
            return lo.second;
        const float t = std::log (f / lo.first) / span;
        return lo.second + (hi.second - lo.second) * t;
    }
    return overlay.back().second;
}

void paintFilterResponseCurve (juce::Graphics& g, juce::Rectangle<float> plot,
                               const std::function<float (float frequency)>& levelAt, float strokeWidth)
{
    const float L = plot.getX(), T = plot.getY(), W = plot.getWidth(), H = plot.getHeight(), B = T + H;
    juce::Path curve;
    for (int k = 0; k <= 80; ++k)
    {
        // 81 points at equal steps along the log axis: k = 0 is 20 Hz, k = 40 about 632 Hz and k =
        // 80 is 20 kHz.
        const float f = 20.0f * std::pow (1000.0f, (float) k / 80.0f);
        const float level = levelAt (f);
        const float px = L + W * (float) k / 80.0f;
        // The height covers 48 dB, so 0 dB lies a quarter of the way down. Levels beyond the range
        // run along the edge.
        const float py = juce::jlimit (T, B, T - (level - 12.0f) / 48.0f * H);
        if (k == 0)
            curve.startNewSubPath (px, py);
        else
            curve.lineTo (px, py);
    }
    const auto accent = ThemePalette::instance().accent.primary;
    // The copy is closed through the bottom corners for the fill; the open curve is kept for the
    // stroke, so the glow does not follow the plot's sides.
    auto filled = curve;
    filled.lineTo (L + W, B);
    filled.lineTo (L, B);
    filled.closeSubPath();
    Virodad::fillPathWithFadeGradient (g, filled, plot, accent);
    Virodad::strokeGlowPath (g, curve, accent, strokeWidth);
}

float SynthFilterVisualizer::levelAt (float f) const
{
    // At the cutoff v = 1 and a = 0, so the low-pass magnitude equals q. Resonance 0 gives q =
    // 0.5, about -6 dB; resonance 1 gives q = 20, about +26 dB, which the plot cuts off at its
    // top.
    const float v = f / juce::jmax (cutoff, 20.0f);
    const float w = v * v;
    const float a = 1.0f - w;
    const float q = 0.5f + 19.5f * juce::jlimit (0.0f, 1.0f, resonance);
    const float d = v / q;
    const float n = std::sqrt (a * a + d * d);
    // The low-pass result stands for any mode value that is not one of the three tested below.
    float magnitude = 1.0f / n;
    if (mode == bandPass)
        magnitude = d / n;
    else if (mode == highPass)
        magnitude = w / n;
    else if (mode == notch)
        magnitude = std::abs (a) / n;
    // A notch is exactly 0 at its centre; the floor turns that into -80 dB and keeps the logarithm
    // finite.
    return 20.0f * std::log10 (juce::jmax (magnitude, 0.0001f)) + overlayAt (f);
}

void SynthFilterVisualizer::mouseMove (const juce::MouseEvent& e)
{
    title.handleMouseMove (e.position);
    if (title.switchable)
        setMouseCursor (title.hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SynthFilterVisualizer::mouseExit (const juce::MouseEvent&)
{
    title.handleMouseExit();
    if (title.switchable)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void SynthFilterVisualizer::mouseDown (const juce::MouseEvent& e)
{
    title.handleMouseDown (e.position);
}

void SynthFilterVisualizer::mouseUp (const juce::MouseEvent& e)
{
    title.handleMouseUp (e.position);
}

juce::String SynthFilterVisualizer::getTooltip()
{
    if (title.hovered && title.switchTooltip.isNotEmpty())
        return title.switchTooltip;
    return juce::SettableTooltipClient::getTooltip();
}

void SynthFilterVisualizer::paintContent (juce::Graphics& g)
{
    const auto outer = getLocalBounds().toFloat().reduced (1.0f);
    if (outer.getWidth() < 4.0f || outer.getHeight() < 4.0f)
        return;
    Virodad::fillThemedPanel (g, outer, 3.0f);
    const auto plot = outer.reduced (3.0f);
    const float L = plot.getX(), T = plot.getY(), W = plot.getWidth(), H = plot.getHeight(), B = T + H;
    if (W < 4.0f || H < 4.0f)
        return;
    // The inverse of the sampling in paintFilterResponseCurve(), so grid, marker and curve share
    // one axis: 1000 Hz falls at about 0.566 of the width.
    auto xOf = [&] (float f) { return L + std::log (f / 20.0f) / std::log (1000.0f) * W; };

    g.setColour (juce::Colour (0xff252528));
    for (float f : {100.0f, 1000.0f, 10000.0f})
        g.drawLine (xOf (f), T + 1.0f, xOf (f), B - 1.0f);
    // The 0 dB line, 12 of the 48 dB below the top.
    g.drawLine (L + 1.0f, T + H / 4.0f, L + W - 1.0f, T + H / 4.0f);

    paintFilterResponseCurve (g, plot, [this] (float f) { return levelAt (f); }, 1.5f);

    // A cutoff outside the axis puts its marker on the nearest edge.
    const float cx = xOf (juce::jlimit (20.0f, 20000.0f, juce::jmax (cutoff, 20.0f)));
    g.setColour (juce::Colour (0xffff88aa).withAlpha (0.3f));
    g.drawLine (cx, T + 1.0f, cx, B - 1.0f);

    if (W >= 84.0f && H >= 26.0f)
    {
        g.setFont (8.0f);
        g.setColour (ThemePalette::instance().text.bright.withAlpha (0.32f));
        const std::pair<float, const char*> labels[] = {{100.0f, "100"}, {1000.0f, "1k"}, {10000.0f, "10k"}};
        for (const auto& [f, text] : labels)
        {
            // Keeps the whole 20-pixel label inside the plot when its frequency lies close to a
            // side.
            const float left = juce::jlimit (L, L + W - 20.0f, xOf (f) - 10.0f);
            g.drawText (text, juce::Rectangle<float> (left, B - 9.0f, 20.0f, 9.0f), juce::Justification::centred, false);
        }
    }
    // Painted last so that the curve and its fill do not cover the title.
    title.paintTitle (g, plot, juce::Justification::topRight);
}
