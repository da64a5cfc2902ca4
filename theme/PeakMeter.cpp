/*
 * Turns linear peaks into the dB levels a meter shows and paints one vertical bar from them.
 * update stores peaks with their times; decayedPeakDb and heldPeakDb work out the level for a
 * later time without changing any state, so a paint may call them repeatedly. meterFraction maps
 * dB to height for the fill and the peak line alike, which keeps the two aligned.
 */
#include "theme/PeakMeter.h"

#include <cmath>

namespace
{
constexpr double holdSeconds = 0.05;
constexpr double fallDbPerSecond = 30.0;
constexpr double peakHoldMs = 1500.0;
constexpr double clipHoldMs = 5000.0;

// The style's saturation replaces the colour's own, while its brightness is a factor. With both at
// 1 or more the colour passes through unchanged.
juce::Colour adjusted (juce::Colour c, const MeterBarStyle& s)
{
    if (s.saturation >= 1.0f && s.brightness >= 1.0f)
        return c;
    return c.withSaturation (s.saturation).withMultipliedBrightness (s.brightness);
}

int roundHalfAway (float v)
{
    return static_cast<int> (std::round (v));
}
} // namespace

float meterFraction (float db)
{
    if (db <= PeakMeterBallistics::floorDb)
        return 0.0f;
    if (db >= 0.0f)
        return 1.0f;
    // -36 dB gives 36 / 72 = 0.5.
    return (db + 72.0f) / 72.0f;
}

// Milliseconds on a running counter, not a date. update and the two queries must be given times
// from the same clock.
double PeakMeterBallistics::nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

float PeakMeterBallistics::decayedPeakDb (double t) const
{
    if (peakDb <= floorDb)
        return silenceDb;
    const double e = (t - peakTimeMs) / 1000.0;
    if (e <= holdSeconds)
        return peakDb;
    // A -6 dB peak read 550 ms later has been falling for 500 ms: -6 - 0.5 * 30 = -21 dB. At the
    // floor the result jumps to silenceDb, the same value a meter without signal gives.
    const double v = static_cast<double> (peakDb) - (e - holdSeconds) * fallDbPerSecond;
    return v > floorDb ? static_cast<float> (v) : silenceDb;
}

float PeakMeterBallistics::heldPeakDb (double t) const
{
    return t <= holdUntilMs ? holdDb : silenceDb;
}

void PeakMeterBallistics::update (float x, double t)
{
    float d = silenceDb;
    if (x > 0.0f) // false for NaN too
        d = juce::jmax (silenceDb, 20.0f * std::log10 (x));
    if (d >= 0.0f)
        clipped = true;
    // The new peak competes with the level shown now, not with the stored one, so a quieter peak
    // takes over once the old one has fallen below it.
    if (d > decayedPeakDb (t))
    {
        peakDb = d;
        peakTimeMs = t;
    }
    // An equal peak renews the hold. The floor test keeps silence out: once a hold has run out
    // heldPeakDb returns silenceDb, and a silent input would tie with it.
    if (d > floorDb && d >= heldPeakDb (t))
    {
        holdDb = d;
        holdUntilMs = t + (d >= 0.0f ? clipHoldMs : peakHoldMs);
    }
}

juce::ColourGradient makeMeterGradient (const MeterBarStyle& s, juce::Rectangle<float> bar, float levelDb)
{
    juce::Colour bottom, top;
    const bool classic = s.accentMode == 0;
    if (classic)
    {
        bottom = juce::Colour (0xff00cc44);
        top = juce::Colour (0xffcc0000);
    }
    else if (levelDb > -3.0f)
    {
        bottom = juce::Colour (0xff491010);
        top = juce::Colour (0xffff6b6b);
    }
    else
    {
        const auto base = s.barColour.withSaturation (0.9f);
        bottom = base.darker (1.2f).withMultipliedBrightness (0.55f);
        top = base.brighter (0.2f);
    }

    // Runs from foot to top of the whole bar, not of its filled part, so in classic mode each
    // colour stays at a fixed level.
    juce::ColourGradient gradient (adjusted (bottom, s), bar.getX(), bar.getBottom(), adjusted (top, s), bar.getX(),
                                   bar.getY(), false);
    if (classic)
    {
        // On the 72 dB scale 5/6 lies at -12 dB and 23/24 at -3 dB. Paired stops 0.004 apart
        // (about 0.3 dB) give almost hard edges between green, yellow and red.
        const double green = 5.0 / 6.0, yellow = 23.0 / 24.0;
        gradient.addColour (static_cast<float> (green), adjusted (juce::Colour (0xff00cc44), s));
        gradient.addColour (static_cast<float> (green) + 0.004f, adjusted (juce::Colour (0xffcccc00), s));
        gradient.addColour (static_cast<float> (yellow), adjusted (juce::Colour (0xffcccc00), s));
        gradient.addColour (static_cast<float> (yellow) + 0.004f, adjusted (juce::Colour (0xffcc0000), s));
    }
    return gradient;
}

MeterBarFill meterBarFill (int h, float levelDb, float secondaryDb, const MeterBarStyle& s)
{
    MeterBarFill rows;
    const float f = meterFraction (levelDb);
    if (h <= 0 || f <= 0.0f)
        return rows;
    // 100 rows at -36 dB fill 50, and a secondary level of -54 dB then takes the lowest 25 of
    // them. A level worth less than half a row gives an empty result.
    rows.filled = juce::jmin (h, roundHalfAway (static_cast<float> (h) * f));
    if (rows.filled <= 0)
        return {};
    const float g2 = juce::jmin (meterFraction (secondaryDb), f);
    if (g2 > 0.0f)
        rows.secondary = juce::jlimit (0, rows.filled, roundHalfAway (g2 * static_cast<float> (h)));
    // The gradient's colours (makeMeterGradient) change at -3 dB unless classic.
    rows.hot = s.accentMode != 0 && levelDb > -3.0f;
    return rows;
}

void drawPeakMeterBar (juce::Graphics& g, juce::Rectangle<int> bounds, float levelDb, float secondaryDb, float heldDb,
                       const MeterBarStyle& s)
{
    const int w = bounds.getWidth(), h = bounds.getHeight();
    if (w <= 0 || h <= 0)
        return;
    if (s.drawBackground)
    {
        g.setColour (s.backgroundColour);
        g.fillRect (bounds);
    }

    auto bar = bounds;
    if (s.widthFraction < 1.0f)
    {
        const int nw = juce::jmax (1, roundHalfAway (static_cast<float> (bar.getWidth()) * s.widthFraction));
        bar = bar.withX (bar.getX() + (bar.getWidth() - nw) / 2).withWidth (nw);
    }
    if (s.horizontalInset > 0)
    {
        const int nw = juce::jmax (1, bar.getWidth() - 2 * s.horizontalInset);
        bar = bar.withX (bar.getX() + (bar.getWidth() - nw) / 2).withWidth (nw);
    }

    const auto rows = meterBarFill (h, levelDb, secondaryDb, s);
    if (rows.filled > 0)
    {
        const auto filled = bar.withTop (bar.getBottom() - rows.filled);
        // The gradient must be set before the opacity, which then applies to it. The secondary
        // rows at the foot are drawn faint, and full opacity is restored for the rows above them.
        g.setGradientFill (makeMeterGradient (s, bar.toFloat(), levelDb));
        if (rows.secondary <= 0)
            g.fillRect (filled);
        else
        {
            g.setOpacity (s.secondaryOpacity);
            g.fillRect (filled.withTop (filled.getBottom() - rows.secondary));
            g.setOpacity (1.0f);
            g.fillRect (filled.withHeight (rows.filled - rows.secondary));
        }
    }

    const float p = meterFraction (heldDb);
    if (s.showPeakHold && bar.getWidth() > 0 && bar.getHeight() > 0 && p > 0.0f)
    {
        const bool over = heldDb >= 0.0f;
        const int t = over ? 3 : 1;
        int lineTop = bounds.getY() + h - roundHalfAway (static_cast<float> (h) * p);
        lineTop = juce::jmax (lineTop, bounds.getY());
        // Keeps the line's full thickness above the foot: 100 rows at -71.8 dB round to 0 rows,
        // which would put the line just below the bar.
        lineTop = juce::jmin (lineTop, bounds.getY() + h - t);
        g.setColour (over ? juce::Colour (0xffd64040) : s.peakHoldColour);
        g.fillRect (bar.getX(), lineTop, bar.getWidth(), t);
    }

    if (s.outlineColour.getAlpha() != 0)
    {
        g.setColour (s.outlineColour);
        g.drawRect (bounds, 1);
    }
}
