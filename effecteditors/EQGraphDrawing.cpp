/*
 * Draws the parts of an EQ graph and holds the mapping they share: frequency runs logarithmically
 * across an area from 20 Hz to 20 kHz, gain linearly up it from -24 to +24 dB. The spectrum and
 * the band handles both place themselves through these mapping functions, so they line up when
 * given the same area. Handles take their colour from the band index and their height from the
 * band type. Apart from a colour table built once, nothing is kept between calls.
 */
#include "effecteditors/EQGraphDrawing.h"

#include "theme/ThemePalette.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The index wraps in both directions, so any int is valid: band 10 gives entry 0 and band -1 gives
// entry 9.
juce::Colour eqBandColour (int band)
{
    static const std::array<juce::Colour, 10> palette = []
    {
        const juce::uint32 rgb[] = {0x00e5ff, 0x39ff14, 0xff2ecc, 0xff9500, 0xffe816,
                                    0xcc44ff, 0x00ffc8, 0xff4444, 0x5599ff, 0xffcc00};
        std::array<juce::Colour, 10> out;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto c = juce::Colour (0xff000000 | rgb[i]);
            out[i] = c.withSaturation (0.82f).withMultipliedBrightness (0.74f);
        }
        return out;
    }();
    return palette[(size_t) (((band % 10) + 10) % 10)];
}

// The range spans a ratio of 1000, so 200 Hz lands a third of the way across. The floor keeps the
// logarithm finite for zero or negative input. The result is not clamped: frequencies outside the
// range fall outside the area.
float eqFrequencyToX (juce::Rectangle<float> area, float hz)
{
    return area.getX() + std::log (juce::jmax (1.0e-6f, hz) / 20.0f) / std::log (1000.0f) * area.getWidth();
}

// Inverse of eqFrequencyToX. The width floor avoids dividing by zero on an empty area; an x
// outside the area gives a frequency outside 20 Hz..20 kHz.
float eqXToFrequency (juce::Rectangle<float> area, float x)
{
    return 20.0f * std::pow (1000.0f, (x - area.getX()) / juce::jmax (1.0f, area.getWidth()));
}

// 0 dB is the vertical centre and +6 dB sits at 30/48 of the height. Callers must clamp gains that
// could leave the range.
float eqGainToY (juce::Rectangle<float> area, float db) { return area.getBottom() - (db + 24.0f) / 48.0f * area.getHeight(); }

float eqHandleY (juce::Rectangle<float> area, const EQBandState& band)
{
    switch (band.type)
    {
        case eqPeak:
        case eqLowShelf:
        case eqHighShelf: return eqGainToY (area, band.gain);
        case eqLowCut:
        // 0.4375 of the height is the -3 dB level: 0.4375 * 48 - 24 = -3.
        case eqHighCut: return area.getBottom() - area.getHeight() * 0.4375f;
        default: return area.getCentreY();
    }
}

void drawEqSpectrum (const EqSpectrumFrame& frame, juce::Graphics& g, juce::Rectangle<float> area, double sampleRate)
{
    if (!frame.valid || area.getWidth() <= 1.0f || area.getHeight() <= 1.0f)
        return;
    // The top bin edge stays at or below half the sample rate: 44100 gives 18000 Hz, 32000 gives
    // 16000 Hz.
    const double top = juce::jmin (juce::jmax (sampleRate, 1.0) * 0.5, 18000.0);
    std::array<juce::Point<float>, EqSpectrumFrame::bins> points;
    for (int k = 0; k < EqSpectrumFrame::bins; ++k)
    {
        // Bins are spaced evenly in log frequency from 40 Hz to top; the half step takes each
        // bin's centre.
        const double f = 40.0 * std::pow (top / 40.0, (k + 0.5) / EqSpectrumFrame::bins);
        const double v = juce::jlimit (0.0f, 1.0f, frame.values[(size_t) k]);
        // A value of 0..1 becomes -90..0 dB, is tilted by 4.5 dB per octave around 1 kHz, and the
        // range -60..0 dB then fills the height. A value of 0.5 gives 0.25 at 1 kHz and 0.325 at 2
        // kHz.
        const double level = juce::jlimit (0.0, 1.0, (v * 90.0 - 90.0 + 4.5 * std::log2 (f / 1000.0) + 60.0) / 60.0);
        points[(size_t) k] = {eqFrequencyToX (area, (float) f), area.getBottom() - (float) level * area.getHeight()};
    }
    juce::Path curve;
    curve.startNewSubPath (area.getX(), points[0].y);
    for (int k = 0; k < EqSpectrumFrame::bins; ++k)
    {
        const auto p = points[(size_t) k];
        const auto next = k + 1 < EqSpectrumFrame::bins ? points[(size_t) k + 1] : p;
        // Each point is only the control point and the curve ends at the midpoint to the next,
        // which rounds the corners. The last point is its own neighbour, so the curve reaches it
        // exactly.
        curve.quadraticTo (p, (p + next) * 0.5f);
    }
    curve.lineTo (area.getRight(), points.back().y);
    // The closed outline is a copy, so the stroke below follows only the curve and not the sides
    // or bottom.
    juce::Path fill (curve);
    fill.lineTo (area.getRight(), area.getBottom());
    fill.lineTo (area.getX(), area.getBottom());
    fill.closeSubPath();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc8c8d0).withAlpha (0.3f), 0.0f, area.getY(),
                                             juce::Colour (0xff2a2a30).withMultipliedBrightness (0.7f).withAlpha (0.05f),
                                             0.0f, area.getBottom(), false));
    g.fillPath (fill);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe6e6ec).withAlpha (0.85f), 0.0f, area.getY(),
                                             juce::Colour (0xff54545c).withMultipliedBrightness (0.7f).withAlpha (0.45f),
                                             0.0f, area.getBottom(), false));
    g.strokePath (curve, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved));
}

void drawEqBandTypeIcon (juce::Graphics& g, int type, juce::Rectangle<float> area, float thickness)
{
    if (area.getWidth() < 2.0f || area.getHeight() < 2.0f)
        return;
    const float w = area.getWidth() * 0.42f, x0 = area.getX() + area.getWidth() * 0.5f - w;
    const float centre = area.getY() + area.getHeight() * 0.5f, a = area.getHeight() * 0.38f;
    auto bell = [] (float t) { return std::exp (-std::pow ((t - 0.5f) * 4.0f, 2.0f)); };
    juce::Path p;
    for (int i = 0; i <= 20; ++i)
    {
        const float t = (float) i / 20.0f;
        float y = centre;
        switch (type)
        {
            case eqLowShelf: y = centre - a / (1.0f + std::exp ((t - 0.4f) * 12.0f)); break;
            case eqHighShelf: y = centre - a / (1.0f + std::exp (-(t - 0.6f) * 12.0f)); break;
            // The sigmoid is stretched to -0.6..1, so the cut side dips below the centre line
            // while the pass side levels out above it.
            case eqLowCut: y = centre - a * (1.6f / (1.0f + std::exp (-(t - 0.3f) * 14.0f)) - 0.6f); break;
            case eqHighCut: y = centre - a * (1.6f / (1.0f + std::exp ((t - 0.7f) * 14.0f)) - 0.6f); break;
            case eqNotch: y = centre + a * bell (t); break;
            case eqAllPass: y = centre - a * 0.7f * (2.0f / (1.0f + std::exp (-(t - 0.5f) * 8.0f)) - 1.0f); break;
            default: y = centre - a * bell (t); break;
        }
        const float x = x0 + 2.0f * w * t;
        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    g.strokePath (p, juce::PathStrokeType (thickness));
}

void drawEqBandHandle (juce::Graphics& g, juce::Rectangle<float> area, int i, const EQBandState& band,
                       const EqHandleLook& look)
{
    const juce::Point<float> centre (eqFrequencyToX (area, band.freq), eqHandleY (area, band));
    // A disabled band keeps its handle, with every alpha scaled to 0.35.
    const float r = look.emphasised ? 7.5f : 5.8f, k = band.enabled ? 1.0f : 0.35f;
    const auto c = eqBandColour (i);
    auto disc = [&centre] (float radius) { return juce::Rectangle<float> (radius * 2, radius * 2).withCentre (centre); };
    g.setColour (c.withAlpha (0.3f * k));
    g.fillEllipse (disc (r + 3.0f));
    g.setColour (c.withAlpha (k));
    g.fillEllipse (disc (r));
    g.setColour (c.brighter (0.22f).withAlpha (0.95f * k));
    g.drawEllipse (disc (r), 1.5f);
    if (look.selected)
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f * k));
        g.drawEllipse (disc (r + 2.5f), 1.1f);
    }
    g.setColour (juce::Colours::black.withAlpha (k));
    g.setFont (juce::Font (r >= 7.5f ? 11.5f : 10.5f, juce::Font::bold));
    g.drawText (juce::String (i + 1), disc (r), juce::Justification::centred, false);
    // The range check also keeps the index inside the letters array; other placements draw no
    // letter.
    if (band.placement >= 1 && band.placement <= 4)
    {
        const char* letters[] = {"", "M", "S", "L", "R"};
        g.setColour (c.brighter (0.45f).withAlpha (0.95f * k));
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText (letters[band.placement], juce::Rectangle<float> (centre.x + r + 4.0f, centre.y - r - 3.0f, 12.0f, 10.0f),
                    juce::Justification::centredLeft, false);
    }
    // The dynamic handle goes over the band handle it belongs to.
    if (band.dynOn && band.canBeDynamic())
    {
        // The second handle marks gain plus dynamic range, so 6 dB with a range of -12 sits at -6
        // dB. Clamping keeps it within the area.
        const juce::Point<float> dyn (centre.x, eqGainToY (area, juce::jlimit (-24.0f, 24.0f, band.gain + band.dynRange)));
        const float dr = look.dynamicEmphasised ? 5.5f : 4.0f;
        const float distance = centre.getDistanceFrom (dyn);
        // The connecting line is drawn only when the two discs leave a gap, which also rules out
        // dividing by a zero distance.
        if (distance > r + dr)
        {
            const auto dir = (dyn - centre) / distance;
            g.setColour (c.withAlpha (0.45f * k));
            g.drawLine ({centre + dir * r, dyn - dir * dr}, 1.0f);
        }
        g.setColour (c.withAlpha ((look.dynamicEmphasised ? 0.4f : 0.22f) * k));
        g.fillEllipse (juce::Rectangle<float> (dr * 2, dr * 2).withCentre (dyn));
        g.setColour (c.withAlpha (0.9f * k));
        g.drawEllipse (juce::Rectangle<float> (dr * 2, dr * 2).withCentre (dyn), look.dynamicEmphasised ? 1.6f : 1.2f);
    }
}

juce::String eqNoteNameForFrequency (float hz)
{
    // Written as a negated comparison so that NaN is rejected too.
    if (!(hz >= 8.0f))
        return {};
    const double exact = 12.0 * std::log2 (hz / 440.0) + 69.0;
    const int n = (int) std::lround (exact);
    if (n < 0 || n > 127)
        return {};
    auto text = juce::MidiMessage::getMidiNoteName (n, true, true, 4);
    // The offset from the nearest note lies within 50 cents either way: 450 Hz reads as A4 +39c.
    // Negative numbers bring their own sign, so only the plus is added.
    const int cents = (int) std::lround ((exact - n) * 100.0);
    if (cents != 0)
        text << " " << (cents > 0 ? "+" : "") << cents << "c";
    return text;
}
