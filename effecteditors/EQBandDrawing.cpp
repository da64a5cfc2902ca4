/*
 * Draws the band-type icons and the analyser spectrum, and smooths the spectrum from frame to
 * frame. takeSpectrumFrame blends a new frame into the caller's 96 values, and either form of
 * drawSpectrumBins then turns them into points through spectrumPoints, so both place the bins
 * alike. One form paints through juce::Graphics, the other writes into a raster target. The stored
 * values and the `held` flag belong to the caller.
 */
#include "effecteditors/EQBandDrawing.h"

#include <algorithm>

#include "theme/ThemePalette.h"

#include <array>
#include <cmath>

void drawBandTypeIcon (juce::Graphics& g, int type, juce::Rectangle<float> a, float strokeWidth)
{
    juce::Path p;
    // The shapes use three heights, a quarter, half and three quarters down the area, so the
    // stroke keeps clear of the top and bottom edges.
    const float l = a.getX(), r = a.getRight(), top = a.getY() + a.getHeight() * 0.25f;
    const float mid = a.getCentreY(), low = a.getY() + a.getHeight() * 0.75f, cx = a.getCentreX();
    switch (type)
    {
    case 1: // low shelf: raised on the left
        p.startNewSubPath (l, top);
        p.lineTo (cx - a.getWidth() * 0.15f, top);
        p.cubicTo (cx, top, cx, mid, cx + a.getWidth() * 0.15f, mid);
        p.lineTo (r, mid);
        break;
    case 2: // high shelf: raised on the right
        p.startNewSubPath (l, mid);
        p.lineTo (cx - a.getWidth() * 0.15f, mid);
        p.cubicTo (cx, mid, cx, top, cx + a.getWidth() * 0.15f, top);
        p.lineTo (r, top);
        break;
    // Type 0 and unknown numbers all end here.
    default: // peak
        p.startNewSubPath (l, low);
        p.cubicTo (cx - a.getWidth() * 0.2f, low, cx - a.getWidth() * 0.12f, top, cx, top);
        p.cubicTo (cx + a.getWidth() * 0.12f, top, cx + a.getWidth() * 0.2f, low, r, low);
        break;
    }
    g.strokePath (p, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

namespace
{
// 20 Hz .. 20 kHz across the plot.
float spectrumX (juce::Rectangle<float> plot, double f)
{
    // Equal frequency ratios take equal widths: 20 Hz lies at the left edge, 200 Hz a third across
    // and 20 kHz at the right edge. f must be above zero for the logarithm.
    return plot.getX() + plot.getWidth() * (float) (std::log (f / 20.0) / std::log (1000.0));
}

// The spectrum's outline, one point a bin.
std::array<juce::Point<float>, 96> spectrumPoints (const float* bins, juce::Rectangle<float> plot, double top)
{
    const double b = top / 40.0;
    std::array<juce::Point<float>, 96> points;
    for (int j = 0; j < 96; ++j)
    {
        // The half step puts each point at the middle of its bin on the logarithmic scale. With a
        // top of 18 kHz, bin 0 sits near 41.3 Hz and bin 95 near 17.4 kHz.
        const double f = 40.0 * std::pow (b, (j + 0.5) / 96.0);
        points[(size_t) j] = {spectrumX (plot, f), plot.getBottom() - juce::jlimit (0.0f, 1.0f, bins[j]) * plot.getHeight()};
    }
    return points;
}
juce::ColourGradient spectrumGradient (juce::Rectangle<float> plot)
{
    const auto c = ThemePalette::instance().accent.primary;
    // The two opacities also stand in fillSpectrumArea and in the raster form of drawSpectrumBins;
    // change them together, or the copied, blended and painted areas will differ.
    return juce::ColourGradient (c.withAlpha (0.28f), 0.0f, plot.getY(), c.withAlpha (0.04f), 0.0f, plot.getBottom(), false);
}
} // namespace

void fillSpectrumArea (Virodad::PolylineRaster& raster, const Virodad::PolylineRaster::Target& target, juce::Rectangle<float> plot)
{
    // The same colours as the blended area's.
    const auto c = ThemePalette::instance().accent.primary;
    raster.fillGradient (target, plot, c.withAlpha (0.28f), plot.getY(), c.withAlpha (0.04f), plot.getBottom());
}

void drawSpectrumBins (const float* bins, bool held, juce::Graphics& g, juce::Rectangle<float> plot, double sampleRate)
{
    if (!held || bins == nullptr || plot.getWidth() <= 1.0f || plot.getHeight() <= 1.0f)
        return;
    // At 44.1 kHz half the rate is 22050, so 18 kHz applies; at 22.05 kHz the top drops to 11025
    // Hz and the spectrum ends earlier in the plot.
    const double top = juce::jmin (sampleRate / 2.0, 18000.0);
    const auto points = spectrumPoints (bins, plot, top);
    juce::Path area, outline;
    // The area is closed along the floor, while the outline is kept as its own open path so that
    // no line is stroked down the sides.
    area.startNewSubPath (spectrumX (plot, 40.0), plot.getBottom());
    for (size_t j = 0; j < points.size(); ++j)
    {
        area.lineTo (points[j]);
        if (j == 0)
            outline.startNewSubPath (points[j]);
        else
            outline.lineTo (points[j]);
    }
    area.lineTo (spectrumX (plot, top), plot.getBottom());
    area.closeSubPath();
    g.setGradientFill (spectrumGradient (plot));
    g.fillPath (area);
    g.setColour (ThemePalette::instance().accent.primary.withAlpha (0.45f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void drawSpectrumBins (const float* bins, bool held, Virodad::PolylineRaster& raster, const Virodad::PolylineRaster::Target& target,
                       const juce::Image* filled, juce::Rectangle<float> plot, double sampleRate)
{
    if (!held || bins == nullptr || plot.getWidth() <= 1.0f || plot.getHeight() <= 1.0f)
        return;
    const double top = juce::jmin (sampleRate / 2.0, 18000.0);
    const auto points = spectrumPoints (bins, plot, top);
    // The area runs from the floor at 40 Hz over the bins down to the floor at the top bin.
    std::array<juce::Point<float>, 98> area;
    area.front() = {spectrumX (plot, 40.0), plot.getBottom()};
    // The bins fill places 1 to 96, between the two floor points at 0 and 97.
    std::copy (points.begin(), points.end(), area.begin() + 1);
    area.back() = {spectrumX (plot, top), plot.getBottom()};
    const auto c = ThemePalette::instance().accent.primary;
    if (filled != nullptr)
        raster.fillToLevelFrom (target, area.data(), (int) area.size(), plot.getBottom(), *filled);
    else
        raster.fillToLevel (target, area.data(), (int) area.size(), plot.getBottom(), c.withAlpha (0.28f), plot.getY(), c.withAlpha (0.04f),
                            plot.getBottom());
    // Strokes the 96 bin points alone, without the floor points.
    raster.stroke (target, points.data(), (int) points.size(), 1.0f, c.withAlpha (0.45f));
}

void smoothSpectrumFrame (float* stored, const float* incoming, float rise, float fall) noexcept
{
    // Each bin moves part of the way to its new value. With rise 0.5 and fall 0.25, 0.2 goes to
    // 0.4 when 0.6 comes in, but 0.6 drops only to 0.5 when 0.2 comes in.
    for (int i = 0; i < 96; ++i)
    {
        const float d = incoming[i] - stored[i];
        stored[i] += d * (d > 0.0f ? rise : fall);
    }
}

bool takeSpectrumFrame (float* stored, const float* incoming, bool& held) noexcept
{
    // The first frame is copied whole, as there is nothing yet to smooth from, and counts as a
    // change whatever it holds.
    if (!held)
    {
        std::copy (incoming, incoming + 96, stored);
        held = true;
        return true;
    }
    // Smoothing overwrites `stored`, so the old values are kept for the comparison. It is exact:
    // once no bin moves any more the result is false and the caller can skip a repaint.
    std::array<float, 96> before;
    std::copy (stored, stored + 96, before.begin());
    smoothSpectrumFrame (stored, incoming, 0.5f, 0.25f);
    return !std::equal (before.begin(), before.end(), stored);
}
